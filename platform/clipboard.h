#pragma once
// The clipboard as the program sees it: rich text goes as RTF under the rich-text types, and the
// whole content can be saved and put back, so that a user's clipboard survives our own use.
#include <QByteArray>
#include <QString>
#include <map>

namespace platform {

class Clipboard {
public:
    // Everything the clipboard holds, by MIME type.
    using Content = std::map<QString, QByteArray>;

    virtual ~Clipboard() = default;

    void clear() { put({}); }
    // The RTF text; its characters are the bytes of the RTF (Latin-1), as RTF is a byte format.
    void setRtf(const QString& rtf);
    // The RTF on the clipboard, "" when it holds none.
    QString rtf() const;

    Content save() const { return content(); }
    void restore(const Content& c) { put(c); }

protected:
    virtual Content content() const = 0;
    virtual void put(const Content& c) = 0;
};

// The MIME types RTF goes by.
inline const QString kRtfMimeType = QStringLiteral("text/rtf");
inline const QString kRtfMimeTypeAlt = QStringLiteral("application/rtf");

// Kept in memory: the scripted desktop's clipboard.
class MemoryClipboard : public Clipboard {
protected:
    Content content() const override { return content_; }
    void put(const Content& c) override { content_ = c; }

private:
    Content content_;
};

// The machine's clipboard through Qt.
class SystemClipboard : public Clipboard {
protected:
    Content content() const override;
    void put(const Content& c) override;
};

}  // namespace platform
