// The program's help files, in a small text format of our own:
//
//   STRATILE HELP 1
//   .topic <id>            starts a topic; the first one is the contents
//   .title <text>
//   .context <number>      the number WinHelp's HELP_CONTEXT asks for
//   .window <name>         shown in that secondary window instead of the main one
//   text lines             blank lines part paragraphs; "* " starts a bullet;
//                          "== " a heading; [[id|text]] links to a topic
//   # comment lines are ignored
#pragma once

#include <string>
#include <vector>

#include "platform/win16.h"

namespace plat {

struct HelpTopic {
    std::string id;
    std::string title;
    int context = -1;
    std::string window;
    std::vector<std::string> lines;
};

struct HelpFile {
    std::vector<HelpTopic> topics;
};

// False with a message in `error` when the text is not a help file.
bool parseHelpFile(const std::string& text, HelpFile* out, std::string* error);
// The full path of a help file beside the program or in its installed data
// folder; empty when there is none.
std::string locateHelpFile(const std::string& name);
// The HTML of the topics shown in one window: every main-window topic for the
// contents, or the one topic asked for.
std::string helpHtml(const HelpFile& file, const HelpTopic* only);

}  // namespace plat
