#pragma once
// A picture made by its maker the first time it is asked for, and kept from then on.
#include <QPixmap>
#include <functional>
#include <utility>

namespace vb {

struct LazyPicture {
    std::function<QPixmap()> maker;
    QPixmap made;
    const QPixmap& get() {
        if (maker) made = std::exchange(maker, nullptr)();
        return made;
    }
};

}  // namespace vb
