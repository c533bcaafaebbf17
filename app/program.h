#pragma once
// The program as both desktops run it: its forms, its application window and its start.

// Registers every form of the program and the application window, then loads the main window
// (start-up runs in its Load) and shows it. Returns when start-up is over; events run after.
void StartWizard();
