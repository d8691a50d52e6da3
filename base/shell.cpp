/*
 * Routes protocol text and message boxes through entry points that the shell sets. ProtocolVPrintf
 * formats the whole text and hands it, with its format, to the sink. ThisMessageBox fills in a
 * missing text or caption, then calls the box implementation or, when none is set, the
 * scripted-answer queue. ReportInvalidDouble picks between these two paths by theBatchRunning, so
 * a batch run never waits at a box.
 */
#include "base/shell.h"

#include "base/numberlocale.h"
#include "base/seams.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>

unsigned char theBatchRunning = 0;
NewString theWorkingFolder;
NewString theInvalidSubstitute;
char theAsciiDelimiter = ' ';

static ProtocolSink theSink = nullptr;
static MessageBoxImpl theBoxImpl = nullptr;

void SetProtocolSink(ProtocolSink sink)
{
    theSink = sink;
}

int ProtocolVPrintf(const char* format, va_list args)
{
    if (!format)
        return 0;
    CNumbers decimalPoint;
    char small[512];
    va_list copy;
    va_copy(copy, args);
    // The first pass formats from a copy, because a va_list cannot be walked twice; args stays
    // intact for a second pass. n is the full length even when the text was cut: 600 characters
    // give n = 600, which is at least 512, so a second pass writes into 601 bytes.
    int n = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return 0;
    // Format without truncation: long texts (paths, tables) get a buffer
    // of their own length.
    std::unique_ptr<char[]> large;
    const char* text = small;
    if (size_t(n) >= sizeof small) {
        large.reset(new (std::nothrow) char[size_t(n) + 1]);
        // Without memory for the long text, nothing reaches the sink, but its length is still
        // returned.
        if (!large)
            return n;
        vsnprintf(large.get(), size_t(n) + 1, format, args);
        text = large.get();
    }
    // With no sink set, the text is formatted and then dropped.
    if (theSink)
        theSink(format, text, size_t(n));
    return n;
}

int ProtocolPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = ProtocolVPrintf(format, args);
    va_end(args);
    return n;
}

const char* DefaultMessageCaption(int kind)
{
    switch (kind) {
    case MSG_WARNING: return "Warning";
    case MSG_YESNOCANCEL:
    case MSG_YESNO: return "Question";
    case MSG_ATTENTION: return "Attention!";
    case MSG_ERROR: return "Error!";
    default: return "Message";
    }
}

void SetMessageBoxImpl(MessageBoxImpl impl)
{
    theBoxImpl = impl;
}

int ThisMessageBox(const void* parent, const char* text, const char* caption, int kind)
{
    if (!text)
        text = "Message is a NULL pointer";
    if (!caption)
        caption = DefaultMessageCaption(kind);
    if (theBoxImpl)
        return theBoxImpl(parent, text, caption, kind);
    return ScriptedMessageAnswer(kind, caption, text);
}

double ReportInvalidDouble(double value, const char* function)
{
    char text[200];
    {
        CNumbers decimalPoint;
        snprintf(text, sizeof text,
                 "Invalid Floating Point Value Encountered\nReturn Value of  \"%.16g\"  may result in CORRUPTED data\n[ Function:  %s() ]",
                 value, function ? function : "");
    }
    // In a batch, the report goes to the protocol on a new line instead of to a box.
    if (theBatchRunning)
        ProtocolPrintf("\n%s", text);
    else
        ThisMessageBox(nullptr, text, "Floating Point Error", MSG_ERROR);
    return value;
}
