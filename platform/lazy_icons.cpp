/*
 * Hands out standard icons that hold only the request until the real icon is needed. LazyIconStyle
 * answers standardIcon() with a QIcon around a LazyIconEngine, which keeps the style and the
 * arguments of the call. The engine's first use of icon() fetches the real icon from the base
 * style, and later uses share it.
 */
#include "platform/lazy_icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <QWidget>
#include <optional>

namespace platform {

namespace {

class LazyIconEngine : public QIconEngine {
public:
    LazyIconEngine(QStyle* style, QStyle::StandardPixmap which, const QStyleOption* option, const QWidget* widget)
        : style_(style), which_(which), widget_(const_cast<QWidget*>(widget)) {
        // Copied, as the caller's option may be gone by the time the icon is fetched.
        if (option) option_.emplace(*option);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    QString key() const override { return QStringLiteral("LazyIconEngine"); }
    // A copy takes a fetched icon along; one made before the fetch does its own.
    QIconEngine* clone() const override { return new LazyIconEngine(*this); }
    QString iconName() override { return icon().name(); }
    bool isNull() override { return icon().isNull(); }

private:
    const QIcon& icon() {
        if (!icon_) {
            const QWidget* widget = widget_.data();
            // If the style has been destroyed meanwhile, an empty icon is kept instead; a
            // destroyed widget is passed as null.
            icon_ = style_ ? style_->standardIcon(which_, option_ ? &*option_ : nullptr, widget) : QIcon();
        }
        return *icon_;
    }
    QPointer<QStyle> style_;
    QStyle::StandardPixmap which_;
    std::optional<QStyleOption> option_;
    QPointer<QWidget> widget_;
    std::optional<QIcon> icon_;
};

class LazyIconStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
        // Only a plain option can be kept for later: one of a derived kind is used at once.
        if (option && (option->type != QStyleOption::SO_Default || option->version != QStyleOption::Version))
            return QProxyStyle::standardIcon(which, option, widget);
        // The engine must ask the base style: this one would answer with another lazy icon, and so
        // on without end.
        return QIcon(new LazyIconEngine(baseStyle(), which, option, widget));
    }
};

}  // namespace

void InstallLazyStandardIcons() {
    // A lazy style already in place is kept, so that proxies do not stack up; setStyle() takes
    // ownership of a new one.
    if (!dynamic_cast<LazyIconStyle*>(QApplication::style())) QApplication::setStyle(new LazyIconStyle);
}

}  // namespace platform
