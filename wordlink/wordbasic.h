#pragma once
// The WordBasic object of the Word operation under way, and calls through it by dispatch id.
#include <QVariant>
#include <initializer_list>
#include <memory>

#include "platform/automation.h"
#include "platform/wordbasic_ids.h"

extern std::unique_ptr<platform::Dispatch> goWordBasic;

// goWordBasic = a new WordBasic object; false when none could be created.
bool NewWordBasic();
void ReleaseWordBasic();

// Arguments by position, or named by argument dispatch id.
platform::DispatchArgs Args(std::initializer_list<QVariant> positional);
platform::DispatchArg Named(int id, const QVariant& value);

// A command called as a statement, and one called as a function. Without an object the
// call fails as a call on nothing does (error 91).
platform::DispatchResult WordCall(int id, const platform::DispatchArgs& args = {});
platform::DispatchResult WordFunc(int id, const platform::DispatchArgs& args = {});

// The error of the latest call that failed (error 0 before any has).
const platform::DispatchResult& LastWordFailure();

// Word's main window class for gnWordVersion.
QString WordWindowClass();
