// The clipboard: RTF under both rich-text types, and a user's content saved and put back whole.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

#include "platform/clipboard.h"
#include "tests/gtest_qt.h"

namespace platform {
namespace {

void checkClipboard(Clipboard& clip) {
    clip.setRtf(QStringLiteral("{\\rtf1 caf\\'e9}"));
    EXPECT_EQ(clip.rtf(), QStringLiteral("{\\rtf1 caf\\'e9}"));
    const Clipboard::Content saved = clip.save();
    EXPECT_EQ(saved.count(kRtfMimeType), 1u);
    EXPECT_EQ(saved.count(kRtfMimeTypeAlt), 1u);

    clip.restore({{QStringLiteral("text/plain"), QByteArray("the user's text")}});
    EXPECT_EQ(clip.rtf(), QString());
    const Clipboard::Content user = clip.save();
    clip.clear();
    EXPECT_EQ(clip.rtf(), QString());
    clip.setRtf(QStringLiteral("{\\rtf1 ours}"));
    clip.restore(user);
    EXPECT_EQ(clip.save().at(QStringLiteral("text/plain")), QByteArray("the user's text"));
    EXPECT_EQ(clip.rtf(), QString());

    clip.restore(saved);
    EXPECT_EQ(clip.rtf(), QStringLiteral("{\\rtf1 caf\\'e9}"));
}

TEST(Clipboard, InMemory) {
    MemoryClipboard clip;
    checkClipboard(clip);
}

TEST(Clipboard, TheMachinesClipboard) {
    SystemClipboard clip;
    checkClipboard(clip);
    // Another program reading the rich text finds it under the type it asks for.
    clip.setRtf(QStringLiteral("{\\rtf1 x}"));
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/rtf")), QByteArray("{\\rtf1 x}"));
    clip.clear();
}

}  // namespace
}  // namespace platform
