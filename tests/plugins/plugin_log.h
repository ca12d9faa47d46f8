/* What the test plug-ins share: their parameters and the recording file.
 * Parameters are words "key=value" separated by blanks; "log=" comes last
 * and takes the rest of the text, so the path may hold blanks. */
#ifndef TEST_PLUGIN_LOG_H
#define TEST_PLUGIN_LOG_H

#include <windows.h>

/* Keeps a copy of the parameters and the log path in them. */
void PluginLogSetParameters(const char* parameters);
/* The value of key= in the parameters (without the log path), or "". */
const char* PluginLogValue(const char* key, char* out, int size);
/* Appends one line: the plug-in's file name, a blank and the text. */
void PluginLogLine(const char* text);
void PluginLogLine2(const char* first, const char* second);

#endif
