// The run's log: plain text, one line per event, each with its local time.
// The line's form is portable; the file is written on the platform side
// (setup_log_win.cpp), one write per line, so that a line is whole on the
// disk before the next event and a process ended from outside leaves every
// line before its end. Safe to call from any thread once the log is open.
#pragma once
#include <cstddef>

// The longest line, its time, its end and its terminator included. A longer
// event is cut and ends in "...".
constexpr int LOG_LINE_SIZE = 640;

struct LogTime {
    unsigned year, month, day, hour, minute, second, millisecond;
};

// "YYYY-MM-DD hh:mm:ss.mmm event\r\n": control characters of the event
// (the line breaks of a message's text) become blanks. Returns the line's
// length; dest always ends in "\r\n" and its terminator.
size_t formatLogLine(char *dest, size_t size, const LogTime &time, const char *event);

// The platform side. openSetupLog appends to the file (made when missing);
// false when it cannot be opened, and the run then goes on without a log.
bool openSetupLog(const char *path);
// One event; nothing happens while no log is open.
void logEvent(const char *format, ...) __attribute__((format(printf, 1, 2)));
