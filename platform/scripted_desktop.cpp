/*
 * Runs a desktop without a user: time passes only inside advance(), and dialogs take their replies
 * from queues filled beforehand. Timers sit in a map by id with an absolute due time, which
 * advance() compares with the clock as it steps from one tick to the next. Each dialog consumes
 * one queued reply, so replies must be queued in the order the dialogs will appear; an empty queue
 * gives a fixed default.
 */
#include "platform/scripted_desktop.h"

#include <QApplication>
#include <QFileInfo>
#include <algorithm>

#include "platform/registry.h"
#include "platform/windows.h"

namespace platform {

ScriptedDesktop::ScriptedDesktop()
    : Desktop(std::make_unique<Registry>(std::make_unique<MemoryRegistryStore>())),
      fonts_({QStringLiteral("Arial"), QStringLiteral("Courier New"), QStringLiteral("MS Sans Serif"),
              QStringLiteral("Small Fonts"), QStringLiteral("Times New Roman")}) {
    windows().setFollowQtActivation(false);
}

ScriptedDesktop::~ScriptedDesktop() = default;

std::vector<FontFamilyInfo> ScriptedDesktop::enumerateFonts() const {
    if (!fontInfos_.empty()) return fontInfos_;
    std::vector<FontFamilyInfo> out;
    for (const QString& name : fonts_) out.push_back({name, 0, false});
    return out;
}

int ScriptedDesktop::startTimer(int intervalMs, std::function<void()> onTick) {
    int id = nextTimer_++;
    // At least 1 ms, because advance() adds the interval to the due time after a tick: with 0 the
    // timer would stay due and the loop would not end.
    timers_[id] = Timer{std::max(1, intervalMs), now_ + std::max(1, intervalMs), std::move(onTick)};
    return id;
}

void ScriptedDesktop::stopTimer(int id) { timers_.erase(id); }

bool ScriptedDesktop::timerDue() const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const auto& t) { return t.second.due <= now_; });
}

// With a 400 ms timer started at 0, advance(1000) ticks at 400 and 800, then leaves the clock at
// 1000 and the timer due at 1200.
void ScriptedDesktop::advance(qint64 ms) {
    const qint64 target = now_ + std::max<qint64>(0, ms);
    for (;;) {
        if (ended()) break;
        auto next = std::min_element(timers_.begin(), timers_.end(),
                                     [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
        if (next == timers_.end() || next->second.due > target) break;
        now_ = std::max(now_, next->second.due);
        int id = next->first;
        // Rescheduled before the tick runs, since a tick that stops its timer erases the entry and
        // leaves next dangling.
        next->second.due += next->second.interval;
        auto tick = next->second.onTick;  // the tick may stop or restart its own timer
        tick();
        (void)id;
        QCoreApplication::sendPostedEvents();
    }
    if (!ended()) now_ = target;
}

bool ScriptedDesktop::bringOtherInstanceToFront(const QString& title) {
    log(QStringLiteral("instance front %1").arg(logQuote(title)));
    return true;
}

int ScriptedDesktop::askMessage(const QString&, int style, const QString&) {
    std::vector<int> buttons = styleButtons(style);
    if (answers_.empty()) return buttons.front();
    int answer = answers_.front();
    answers_.pop_front();
    // A queued answer whose button this box lacks is used up all the same, and the first button is
    // returned.
    if (std::find(buttons.begin(), buttons.end(), answer) == buttons.end()) return buttons.front();
    return answer;
}

QString ScriptedDesktop::askSaveAs(const SaveAsRequest& request) {
    // Unanswered, the dialog is cancelled.
    if (saveAs_.empty()) return QString();
    QString path = saveAs_.front();
    saveAs_.pop_front();
    // The name is typed with the first filter chosen.
    if (request.appendFilterExtension && !path.isEmpty() && QFileInfo(path).suffix().isEmpty()) {
        const QString ext = filterExtension(request.filter, 0);
        if (!ext.isEmpty()) path += QLatin1Char('.') + ext;
    }
    return path;
}

std::optional<Desktop::OpenDataChoice> ScriptedDesktop::askOpenData(const QString&, HWND) {
    // Unanswered, the dialog is cancelled.
    if (openData_.empty()) return std::nullopt;
    QueuedOpenData next = openData_.front();
    openData_.pop_front();
    // A queued refusal uses up its entry, so later choices stay matched to later dialogs.
    if (!next.chosen) return std::nullopt;
    return next.choice;
}

void ScriptedDesktop::processEvents(bool) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

}  // namespace platform
