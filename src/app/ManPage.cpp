/*
 * Builds the manual page as a single roff string, appending one section after another in the order
 * they are read. Sentences written here as literals carry their roff escapes already, while text
 * from the option and automation tables is plain and goes through Roff on its way in. Both table
 * sections are loops, so a new table row shows up without a change here.
 */
#include "app/ManPage.h"

#include "app/AppOptions.h"

namespace {

// Text for roff: backslashes and minus signs escaped, and nothing that a line start would read as a
// request.
std::string Roff(const std::string& s) {
    // For example, "--help" comes out as "\-\-help", and a single backslash as "\e".
    std::string out;
    for (char c : s) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    // Runs after the loop, or the backslash of the zero-width "\&" would itself be escaped. Only
    // the first character is checked, not one that follows a line break inside the text.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

}  // namespace

std::string AppManPage(const std::string& version, const std::string& date) {
    std::string m;
    // Version and date go in unescaped between double quotes, so neither may contain a double
    // quote or a line break.
    m += ".TH PELLORIA 6 \"" + date + "\" \"pelloria " + version + "\" \"Games\"\n";
    m += ".SH NAME\npelloria \\- portrait balls\\-and\\-bricks arcade game\n";
    m += ".SH SYNOPSIS\n.B pelloria\n.RI [ option ]...\n";
    m += ".SH DESCRIPTION\n"
         "Pelloria is an arcade game for a phone held upright, played here in a portrait window.\n"
         "Drag to aim along the drawn line and release to fire a stream of balls; every hit lowers a\n"
         "brick's number by one, and a brick breaks at zero.\n"
         "When every ball is back the bricks move one row down; a brick that reaches the bottom line ends\n"
         "the game.\n"
         "Level mode has a thousand fixed levels in ten packs; endless mode goes on for as long as you\n"
         "survive.\n"
         "Esc is the phone's back key.\n"
         ".PP\n"
         "The same program runs without a window for tests and bots (\\fB\\-\\-headless\\fR), driven by\n"
         "JSON commands on its standard input (\\fB\\-\\-automation\\fR).\n";
    m += ".SH OPTIONS\n";
    for (const AppOptionSpec& o : AppOptionTable()) {
        m += ".TP\n";
        // .BI alternates bold and italic and joins its arguments without a gap, so the space
        // before the value sits inside the quotes. A null value marks an option that takes none.
        if (o.value) m += ".BI " + Roff(o.name) + " \" " + Roff(o.value) + "\"\n";
        else m += ".B " + Roff(o.name) + "\n";
        // .TP takes the line after it as the tag and what follows as the indented body, so the
        // help needs its own line.
        m += Roff(o.help) + "\n";
    }
    m += ".SH AUTOMATION COMMANDS\n"
         "With \\fB\\-\\-automation\\fR the game reads one JSON object a line and answers each with one\n"
         "line; game time only moves when a command asks for it.\n";
    // The leading \fB keeps the tag line from starting with a dot, and \fR ends the bold before
    // the description.
    for (const auto& c : AppAutomationCommands()) m += ".TP\n\\fB" + Roff(c[0]) + "\\fR\n" + Roff(c[1]) + "\n";
    m += ".SH ENVIRONMENT\n"
         ".TP\n.BR DISPLAY \", \" WAYLAND_DISPLAY\n"
         "The display the window opens on. When neither is reachable the game says so and exits with\n"
         "status 1 instead of running without a visible window.\n"
         ".TP\n.B SDL_VIDEODRIVER\n"
         "A video driver chosen by name (for example \\fBoffscreen\\fR) is used as given.\n"
         ".TP\n.B SDL_AUDIODRIVER\n"
         "The audio driver; without a sound device the game plays silently.\n"
         ".TP\n.B PELLORIA_LOG\n"
         "\\fBdebug\\fR logs more on standard error, \\fBnone\\fR nothing.\n"
         ".TP\n.B XDG_DATA_HOME\n"
         "Where the per\\-user data directory lives (default \\fI~/.local/share\\fR).\n";
    m += ".SH FILES\n"
         ".TP\n.I ~/.local/share/Pelloria/Pelloria/\n"
         "The saves: \\fIprefs.sqlite\\fR (progress, coins, skins, settings), \\fIlevels.db\\fR (the level\n"
         "database with the stars earned), analytics and notification files.\n"
         "Deleting the folder starts a fresh profile; \\fB\\-\\-data\\-dir\\fR plays from another one.\n"
         ".TP\n.I /usr/share/pelloria/\n"
         "The game's resources and the packaged level database, found next to the program's own\n"
         "location.\n";
    // Kept by hand in step with the codes set in GameSession::Open and the 2 that main returns
    // when parsing the options fails.
    m += ".SH EXIT STATUS\n"
         ".TP\n.B 0\nThe game ended normally.\n"
         ".TP\n.B 1\nNo window could be opened, or the data directory cannot be used.\n"
         ".TP\n.B 2\nA bad command line.\n"
         ".TP\n.B 3\nThe installed resources are missing or damaged.\n";
    return m;
}
