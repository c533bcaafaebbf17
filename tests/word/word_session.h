/*
 * Each WordSession starts a word processor when it is built and takes it down when it goes, so a
 * test can send commands by number and then look at the documents they changed. The lists made by
 * P and N go through invoke to the dispatch object, and call adds the check that the command did
 * not fail. Application and desktop are shared by the whole process, so two sessions must not
 * overlap in time.
 */
#pragma once
// A running word processor on the scripted desktop, driven through its WordBasic object as
// the wizard drives it.
#include <QCoreApplication>
#include <QEvent>
#include <QVariant>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <utility>

#include "platform/automation.h"
#include "platform/scripted_desktop.h"
#include "tests/gtest_qt.h"
#include "word/application.h"

namespace wordtest {

// Positional arguments.
inline platform::DispatchArgs P(std::initializer_list<QVariant> values) {
    platform::DispatchArgs out;
    // A positional value carries -1 in place of an argument id: P({1}) gives the single entry {-1,
    // 1}.
    for (const QVariant& v : values) out.push_back({-1, v});
    return out;
}
// Named arguments: argument id, value.
inline platform::DispatchArgs N(std::initializer_list<std::pair<int, QVariant>> values) {
    platform::DispatchArgs out;
    for (const auto& [id, v] : values) out.push_back({id, v});
    return out;
}

constexpr int kTrue = -1;

class WordSession {
public:
    WordSession() {
        // The desktop comes first, since start reads the settings and opens its window through it.
        platform::Desktop::install(std::make_unique<platform::ScriptedDesktop>());
        word::registerWordProcessor();
        word::failingCommands().clear();
        // With a delay of 0 the window is open when start returns.
        word::Application::start(0);
        basic_ = platform::CreateObject(QStringLiteral("Word.Basic"));
    }
    ~WordSession() {
        basic_.reset();
        // quit still logs and destroys its window through the desktop, so the desktop goes after
        // it.
        word::Application::quit();
        platform::Desktop::uninstall();
        // quit leaves the main window to deleteLater; this carries out the deletion without an
        // event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    WordSession(const WordSession&) = delete;
    WordSession& operator=(const WordSession&) = delete;

    platform::DispatchResult invoke(int id, const platform::DispatchArgs& args = {}, bool asFunction = false) {
        return basic_->invoke(id, args, asFunction);
    }
    // A call that must not fail; its result.
    QVariant call(int id, const platform::DispatchArgs& args = {}) {
        const platform::DispatchResult r = invoke(id, args, true);
        EXPECT_FALSE(r.failed()) << "command " << id << " raised " << r.error << " " << r.errorText.toStdString();
        return r.value;
    }

    // Valid only while the application runs; active also needs an open document.
    word::Application& app() { return *word::Application::running(); }
    word::Document& active() { return *app().active(); }

private:
    std::unique_ptr<platform::Dispatch> basic_;
};

}  // namespace wordtest
