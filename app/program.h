#pragma once
// The program as both desktops run it: its forms, its application window, its starts and the
// end of the process.
#include <QString>
#include <functional>
#include <memory>

#include "platform/live_desktop.h"

// A person's desktop for the program whose file this is, with the word processor beside it;
// the application, made before, is set up as the program runs on it. A desktop given is used
// in place of a plain one (as a test's machine).
void InstallLiveDesktop(const QString& programFile, std::unique_ptr<platform::LiveDesktop> desktop = nullptr);

// Begins a fresh run of the wizard: registers every form of the program and the application
// window, then loads the main window (start-up runs in its Load) and shows it. Returns when
// start-up is over; events run after. The run ends with End(); onEnd, when given, runs then,
// once its windows are gone.
void StartWizard(std::function<void()> onEnd = {});

// A new start of the program reaching this process: while a wizard runs, its window bearing
// the title comes to the front, as a second start brings the running one forward; once the
// wizard has ended, a fresh one runs beside the word processor, whose documents stay open.
void StartAgain(const QString& title, std::function<void()> onEnd = {});

// Whether the process has something left to show: a wizard running, or a window open (the
// word processor's, its dialogs, the help window). The process ends once it has none.
bool ProgramInUse();
