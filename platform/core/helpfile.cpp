// Reading help files and turning topics into HTML for the viewer.
#include "platform/core/helpfile.h"

#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <unistd.h>

#include "platform/core/backend.h"
#include "platform/core/codepage.h"

namespace plat {

namespace {

// Strips spaces, tabs and carriage returns from both ends; a line made only of these gives an
// empty string.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Only <, > and & become entities; every other character, quotes included, is copied as it stands.
std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

// Escapes the text and turns [[id|text]] into links.
std::string inlineHtml(const std::string& s) {
    // For example, "see [[intro|the start]] now" becomes "see <a href="#intro">the start</a> now".
    // Without a bar, the whole inner text serves as both the id and the link text.
    std::string out;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t open = s.find("[[", pos);
        size_t close = open == std::string::npos ? std::string::npos : s.find("]]", open);
        // A "[[" with no "]]" after it is not a link, so the rest of the line is kept as escaped
        // plain text.
        if (close == std::string::npos) {
            out += escape(s.substr(pos));
            break;
        }
        out += escape(s.substr(pos, open - pos));
        std::string link = s.substr(open + 2, close - open - 2);
        size_t bar = link.find('|');
        std::string id = bar == std::string::npos ? link : link.substr(0, bar);
        std::string text = bar == std::string::npos ? link : link.substr(bar + 1);
        out += "<a href=\"#" + escape(id) + "\">" + escape(text) + "</a>";
        pos = close + 2;
    }
    return out;
}

std::string executableDir() {
    char buf[PATH_MAX];
    // readlink does not add a terminating zero, so one byte is kept free for the one written
    // below. A failed read, or a path without a slash, falls back to the current directory.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = 0;
    std::string path(buf);
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool readable(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

}  // namespace

bool parseHelpFile(const std::string& text, HelpFile* out, std::string* error) {
    std::istringstream in(text);
    std::string line;
    // Counting starts at 1 for this header line, so the numbers in error messages match the lines
    // of the file.
    if (!std::getline(in, line) || trim(line) != "STRATILE HELP 1") {
        if (error) *error = "it does not begin with the line \"STRATILE HELP 1\"";
        return false;
    }
    HelpFile file;
    int number = 1;
    while (std::getline(in, line)) {
        ++number;
        // Dropping a trailing carriage return lets files with CRLF endings parse the same way.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Lines starting with # are skipped everywhere, inside topics too, so a body line cannot
        // begin with #.
        if (line.rfind("#", 0) == 0) continue;
        if (line.rfind(".topic ", 0) == 0) {
            HelpTopic t;
            t.id = trim(line.substr(7));
            file.topics.push_back(t);
            continue;
        }
        // Blank lines before the first .topic are allowed; any other text there is an error.
        if (file.topics.empty()) {
            if (trim(line).empty()) continue;
            if (error) *error = "line " + std::to_string(number) + " stands outside any topic";
            return false;
        }
        HelpTopic& t = file.topics.back();
        // Each directive's prefix includes its trailing space, so a bare ".title" with nothing
        // after it is kept as an ordinary body line.
        if (line.rfind(".title ", 0) == 0) {
            t.title = trim(line.substr(7));
        } else if (line.rfind(".context ", 0) == 0) {
            char* end = nullptr;
            std::string v = trim(line.substr(9));
            long n = std::strtol(v.c_str(), &end, 10);
            // The empty check is needed because strtol consumes nothing on an empty string and
            // leaves end at its terminator, which would pass as 0. *end catches trailing
            // characters, and the range keeps the cast to int exact.
            if (v.empty() || *end || n < 0 || n > INT_MAX) {
                if (error) *error = "line " + std::to_string(number) + " has a bad context number";
                return false;
            }
            t.context = static_cast<int>(n);
        } else if (line.rfind(".window ", 0) == 0) {
            t.window = trim(line.substr(8));
        } else {
            t.lines.push_back(line);
        }
    }
    if (file.topics.empty()) {
        if (error) *error = "it holds no topic";
        return false;
    }
    *out = std::move(file);
    return true;
}

std::string locateHelpFile(const std::string& name) {
    std::string dir = executableDir();
    // The candidates are tried in this order; an empty result means none of them is readable.
    for (const std::string& candidate :
         {dir + "/" + name, dir + "/../share/stratile/" + name, dir + "/resources/" + name}) {
        if (readable(candidate)) return candidate;
    }
    return {};
}

std::string helpHtml(const HelpFile& file, const HelpTopic* only) {
    std::string html = "<html><body>";
    for (const HelpTopic& t : file.topics) {
        // With no topic given, every topic that has no window of its own is rendered; with one
        // given, only that topic is.
        if (only ? &t != only : !t.window.empty()) continue;
        // The anchor is named by the topic id, so the "#id" links that inlineHtml makes jump to
        // it.
        html += "<a name=\"" + escape(t.id) + "\"></a><h2>" + escape(t.title) + "</h2>";
        bool inList = false;
        std::string paragraph;
        auto flush = [&] {
            if (!paragraph.empty()) html += "<p>" + inlineHtml(paragraph) + "</p>";
            paragraph.clear();
        };
        for (const std::string& raw : t.lines) {
            std::string l = trim(raw);
            if (l.rfind("* ", 0) == 0) {
                flush();
                if (!inList) html += "<ul>";
                inList = true;
                html += "<li>" + inlineHtml(l.substr(2)) + "</li>";
                continue;
            }
            // A blank line or a heading closes the list; the heading is then handled below.
            if (inList && (l.empty() || l.rfind("== ", 0) == 0)) {
                html += "</ul>";
                inList = false;
            } else if (inList) {
                // While a list is open, html ends with "</li>" (5 characters), so the text goes
                // inside the last bullet: "* one" followed by "two" gives "<li>one two</li>".
                html.insert(html.size() - 5, " " + inlineHtml(l));  // continues the bullet
                continue;
            }
            if (l.rfind("== ", 0) == 0) {
                flush();
                html += "<h3>" + inlineHtml(l.substr(3)) + "</h3>";
            } else if (l.empty()) {
                flush();
            } else {
                paragraph += (paragraph.empty() ? "" : " ") + l;
            }
        }
        flush();
        if (inList) html += "</ul>";
    }
    return html + "</body></html>";
}

}  // namespace plat

using namespace plat;

BOOL WinHelp(HWND owner, const char* file, UINT command, DWORD data) {
    std::string request = file ? file : "";
    if (command == HELP_QUIT) return TRUE;
    std::string name = request, window;
    // A request such as "app.hlp>main" names the file before the first > and the window after it.
    size_t gt = request.find('>');
    if (gt != std::string::npos) {
        name = request.substr(0, gt);
        window = request.substr(gt + 1);
    }
    std::string path = locateHelpFile(name);
    std::string text, error;
    if (!path.empty()) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        text = ss.str();
    }
    HelpFile help;
    if (path.empty()) {
        MessageBox(owner, ("Cannot find the help file " + name + ". It belongs in the program's folder.").c_str(),
                   "Help", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (!parseHelpFile(text, &help, &error)) {
        MessageBox(owner, ("The help file " + utf8ToAnsi(path) + " cannot be read: " + error + ".").c_str(), "Help",
                   MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    const HelpTopic* topic = nullptr;
    if (command == HELP_CONTEXT) {
        // The loop does not stop at a match, so when several topics share a number, the last one
        // wins.
        for (const HelpTopic& t : help.topics)
            if (t.context == static_cast<int>(data)) topic = &t;
        if (!topic) {
            MessageBox(owner, ("The help file has no topic number " + std::to_string(data) + ".").c_str(), "Help",
                       MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
    }
    // For commands other than HELP_CONTEXT, the title and window come from the first topic, while
    // the page shows every topic without its own window.
    const HelpTopic& shown = topic ? *topic : help.topics.front();
    // A window named in the request takes precedence over the topic's own.
    std::string windowName = window.empty() ? shown.window : window;
    return backend().showHelp(owner, windowName.c_str(), shown.title.c_str(),
                              helpHtml(help, topic).c_str())
               ? TRUE
               : FALSE;
}
