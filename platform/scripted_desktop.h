#pragma once
// The desktop of tests and scripts: an in-memory registry, a clock that moves only when
// told, message boxes answered from a queue, and a machine described by the script.
#include <deque>
#include <map>

#include "platform/desktop.h"

namespace platform {

class ScriptedDesktop : public Desktop {
public:
    ScriptedDesktop();
    ~ScriptedDesktop() override;

    bool isScripted() const override { return true; }

    qint64 now() const override { return now_; }
    int startTimer(int intervalMs, std::function<void()> onTick) override;
    void stopTimer(int id) override;
    // Moves the clock on by ms, firing every timer that falls due on the way, in order.
    void advance(qint64 ms);
    // Whether a timer is due at the present time.
    bool timerDue() const;

    bool printerInstalled() const override { return printers_ > 0; }
    void setPrinterCount(int n) { printers_ = n; }
    QStringList fontFamilies() const override { return fonts_; }
    void setFontFamilies(const QStringList& fonts) {
        fonts_ = fonts;
        fontInfos_.clear();
    }
    // The families with their character sets and raster flags; by default those of
    // fontFamilies(), ANSI and scalable.
    std::vector<FontFamilyInfo> enumerateFonts() const override;
    void setFontInfos(std::vector<FontFamilyInfo> infos) { fontInfos_ = std::move(infos); }
    int printerFontCount() const override { return 5; }

    // A started program's window opens a moment later on the clock, so that waits for it run.
    int programStartDelay() const override { return 1000; }

    bool otherInstanceRunning() override { return otherInstance_; }
    bool bringOtherInstanceToFront(const QString& title) override;
    void setOtherInstanceRunning(bool running) { otherInstance_ = running; }

    // The next message box is answered with this button.
    void queueAnswer(int answer) { answers_.push_back(answer); }
    std::size_t pendingAnswers() const { return answers_.size(); }
    // The next open-data dialog is answered with this choice (nullopt: none chosen).
    void queueOpenData(const std::optional<OpenDataChoice>& choice) {
        openData_.push_back({choice.has_value(), choice.value_or(OpenDataChoice{})});
    }

    // The next Save As dialog is answered with this path ("" cancels it).
    void queueSaveAs(const QString& path) { saveAs_.push_back(path); }

protected:
    int askMessage(const QString& text, int style, const QString& title) override;
    std::optional<OpenDataChoice> askOpenData(const QString& folder, HWND owner) override;
    QString askSaveAs(const SaveAsRequest& request) override;
    void applyPointer(Pointer) override {}
    void processEvents(bool waiting) override;

private:
    struct Timer {
        int interval;
        qint64 due;
        std::function<void()> onTick;
    };
    qint64 now_ = 0;
    std::map<int, Timer> timers_;
    int nextTimer_ = 1;
    int printers_ = 1;
    QStringList fonts_;
    std::vector<FontFamilyInfo> fontInfos_;
    bool otherInstance_ = false;
    std::deque<int> answers_;
    struct QueuedOpenData {
        bool chosen;
        OpenDataChoice choice;
    };
    std::deque<QueuedOpenData> openData_;
    std::deque<QString> saveAs_;
};

}  // namespace platform
