/*
 * Answers the two commands that read nothing from the request; each writes "ok", one fixed line
 * and "." to the answer, the same on every call.
 */
#include "server/Commands.h"

namespace {

// Written as it stands between "ok" and "."; it holds no line break, so the answer keeps three
// lines.
constexpr const char versionLine[] = "VAKORU version 3.5.3, Dec 2004 -- server.";

// Fixed text: its defaults are what clients display, not the server's own
// starting settings.
constexpr const char optionsDocument[] =
    "<?xml version='1.0' encoding='UTF-8'?>"
    "<server>"
    "<option name='order' type='choice' default='0' display='Search Order'>"
    "<choice name='0' display='Breadth First'/>"
    "<choice name='1' display='Depth First'/>"
    "<choice name='2' display='Random Depth First'/>"
    "</option>"
    "<option name='reduction' type='choice' default='1' display='State Space Reduction'>"
    "<choice name='0' display='None'/>"
    "<choice name='1' display='Conservative'/>"
    "<choice name='2' display='Aggressive'/>"
    "</option>"
    "<option name='representation' type='choice' default='0' display='State Space Representation'>"
    "<choice name='0' display='DBM'/>"
    "<choice name='1' display='Compact Data Structure'/>"
    "<choice name='2' display='Under Approximation'/>"
    "<choice name='3' display='Over Approximation'/>"
    "</option>"
    "<option name='trace' type='choice' default='0' display='Diagnostic Trace'>"
    "<choice name='0' display='None'/>"
    "<choice name='1' display='Some'/>"
    "<choice name='2' display='Shortest'/>"
    "<choice name='3' display='Fastest'/>"
    "<choice name='4' display='Best'/>"
    "</option>"
    "<option name='reuse' type='boolean' default='1' display='Reuse'/>"
    "</server>";

} // namespace

// The request stream is left untouched, so nothing after the command word is consumed here.
void version(std::istream&, std::ostream& answer)
{
    answer << "ok\n" << versionLine << "\n.\n";
}

void getOptionsInfo(std::istream&, std::ostream& answer)
{
    // The document's literals are joined with no line breaks, so it goes out as one line and the
    // answer is exactly three lines.
    answer << "ok\n" << optionsDocument << "\n.\n";
}
