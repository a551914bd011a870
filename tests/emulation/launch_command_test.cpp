// Choosing the emulator, disc lists, and filling templates into command lines that Windows
// splits back into exactly the values put in.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "emulation/launch_command.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

// The argument splitting of CommandLineToArgvW and the C runtime, as Microsoft documents it.
std::vector<std::string> split_like_windows(const std::string& line) {
    // The outer loop makes one argument per pass. Quote state starts afresh for each argument, and
    // a space or tab ends the argument only outside quotes.
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) i++;
        // Blanks at the end of the line would otherwise add an empty argument that nothing in the
        // line stands for.
        if (i >= line.size()) break;
        std::string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            // Backslashes are counted before any are copied, because their meaning depends on
            // whether a quote follows the run.
            size_t slashes = 0;
            while (i < line.size() && line[i] == '\\') slashes++, i++;
            if (i < line.size() && line[i] == '"') {
                // Before a quote, each pair of backslashes gives one. Three and a quote give one
                // backslash and a literal quote; four and a quote give two backslashes, and the
                // quote opens or closes. Inside quotes a doubled quote is one literal quote: the
                // branch skips its first character and the step below skips the second.
                arg.append(slashes / 2, '\\');
                if (slashes % 2) arg += '"';
                else if (quoted && i + 1 < line.size() && line[i + 1] == '"') arg += '"', i++;
                else quoted = !quoted;
                i++;
            } else {
                // With no quote after them the backslashes are literal, as in C:\Emu.
                arg.append(slashes, '\\');
                // The run may have ended at a separator or at the end of the line, so the next
                // character is checked again before it is taken.
                if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) arg += line[i++];
            }
        }
        // An argument is kept even when empty, so a pair of quotes on its own still counts as one.
        out.push_back(arg);
    }
    return out;
}

// Fills a template with fixed values, except for the file and the batch flag, and gives the line
// as text. A failure comes back as its number in angle brackets, so the tables can list it beside
// ordinary lines: "<1>" for a line too long, "<2>" for a value refused.
std::string expand(const char* templ, const char* file, bool batch = false, ExpandResult* result = nullptr) {
    LaunchValues v = {file, "Game", "PlayStation", "C:/Emu/DuckStation", "", batch};
    char out[ARGUMENTS_WIDTH];
    ExpandResult r = expand_launch_options(templ, &v, out, sizeof out);
    if (result) *result = r;
    return r == EXPAND_OK ? out : "<" + std::to_string((int)r) + ">";
}

// A placeholder already inside quotes gets no second pair, while a bare one gets quotes when its
// value needs them, as the spaces in "Game (USA).cue" do. Unknown names and a placeholder without
// its closing brace are copied as they stand.
TEST(LaunchCommand, PlaceholdersInAnyCase) {
    const struct {
        const char* templ;
        const char* expected;
    } cases[] = {
        {"-f \"{ImagePath}\"", "-f \"D:\\Roms\\PS1\\Game (USA).cue\""},
        {"\"{imagepath}\"", "\"D:\\Roms\\PS1\\Game (USA).cue\""},
        {"{IMAGENAME}|{ImageNameNoExt}", "\"Game (USA).cue\"|\"Game (USA)\""},
        {"--dir \"{ImageDir}\" \"{InstallDir}\" \"{EmulatorDir}\"", "--dir \"D:\\Roms\\PS1\" \"D:\\Roms\\PS1\" \"C:\\Emu\\DuckStation\""},
        {"--title \"{Name}\" --system=\"{Platform}\"", "--title \"Game\" --system=\"PlayStation\""},
        {"{Core}x", "\"\"x"},  // an empty value stays one argument
        {"{Unknown} {ImagePath", "{Unknown} {ImagePath"},
    };
    for (const auto& c : cases) EXPECT_EQ(expand(c.templ, "D:/Roms/PS1/Game (USA).cue"), c.expected) << c.templ;
}

// A round trip: each name goes through each template, the line is split again, and the pieces must
// equal the values put in. That holds whatever quoting style the expansion picks.
TEST(LaunchCommand, ValuesComeBackWholeWhenWindowsSplitsTheLine) {
    // The hard cases are quotes inside a name and backslashes just before a quote: a name ending
    // in a backslash would escape the closing quote if the backslash were not doubled.
    const char* names[] = {
        "D:/Roms/Plain.gba",
        "D:/Roms/Say \"Hi\".gba",
        "D:/Roms/100% & more ^ | pipes.gba",
        "D:/Roms/It's!;odd.gba",
        "D:/Roms/Trailing spaces  ",
        "D:/Roms/Ünïcödé ゲーム.gba",
        "D:/Roms/ends with backslash\\",
        "D:/Roms/quote at end\"",
        "D:/Roms/\\\\\"many\\\\\" slashes",
    };
    const char* templates[] = {"\"{ImagePath}\"", "{ImagePath}", "-x=\"{ImagePath}\" -y", "-dir \"{ImageDir}\""};
    for (const char* name : names) {
        std::string windows = name;
        // The expansion writes Windows slashes, so the expected value is converted the same way.
        for (char& c : windows)
            if (c == '/') c = '\\';
        // For the last name the cut falls between the two final backslashes, so the folder itself
        // ends in one and tests the doubling for {ImageDir} too.
        std::string dir = windows.substr(0, windows.rfind('\\'));
        for (const char* t : templates) {
            std::vector<std::string> args = split_like_windows(expand(t, name));
            std::vector<std::string> expected;
            // Both the quoted and the bare placeholder must give exactly one argument. In the -x=
            // template the quotes open in the middle of an argument, so the value stays joined to
            // what stands before it.
            if (strcmp(t, "\"{ImagePath}\"") == 0 || strcmp(t, "{ImagePath}") == 0) expected = {windows};
            else if (strcmp(t, "-dir \"{ImageDir}\"") == 0) expected = {"-dir", dir};
            else expected = {"-x=" + windows, "-y"};
            EXPECT_EQ(args, expected) << t << " with " << name << " gave " << expand(t, name);
        }
    }
}

// The same promise checked with a real process instead of the splitter above: the started program
// writes the arguments it received to args.txt, and the test reads them back.
TEST(LaunchCommand, AStartedProgramReceivesTheValuesWhole) {
    std::string folder = scratch_folder("launch-quoting");
    const char* file = "D:/Roms/Say \"Hi\" 100% & ^ | ' ! ; Ünï  ";
    std::string arguments = expand("-a \"{ImagePath}\" -b {ImageName} \"{ImageDir}\"", file);
    // The program's own path is quoted as well, since it may hold spaces. It counts as the first
    // of the six arguments expected below.
    std::string line = std::string("\"") + SOFA_WRITE_ARGS + "\" " + arguments;
    ProcessStarted started;
    uint32_t error = 0;
    // Stopping here keeps the wait and the closing below from running on a process that did not
    // start.
    ASSERT_TRUE(process_start(line.c_str(), folder.c_str(), &started, &error)) << error;
    uint32_t code = 1;
    // The wait has to come before the read, because the other process writes the file.
    EXPECT_TRUE(process_wait(started.process, 30000, &code));
    process_close(&started.process);
    job_close(&started.job);
    std::string got = read_test_file(folder + "/args.txt");
    // The text runs from argc straight into the first option, so a split, joined or extra argument
    // breaks the match. Both trailing spaces of the file name must survive, with quotes in the
    // template and without.
    EXPECT_NE(got.find("argc=6\narg=-a\narg=D:\\Roms\\Say \"Hi\" 100% & ^ | ' ! ; Ünï  \narg=-b\n"
                       "arg=Say \"Hi\" 100% & ^ | ' ! ; Ünï  \narg=D:\\Roms\n"),
              std::string::npos)
        << got << "\nfrom " << line;
}

// cmd.exe expands % inside quotes too, and ! when delayed expansion is on, so quoting can't
// protect those two and the value is refused. For &, ^ and brackets quotes are enough, and they
// are added even when the name has no space.
TEST(LaunchCommand, BatchProgramsGetNothingCmdWouldActOn) {
    // The ending decides, in either case of letters.
    EXPECT_TRUE(is_batch_program("C:/Emu/run.BAT"));
    EXPECT_TRUE(is_batch_program("C:/Emu/run.cmd"));
    EXPECT_FALSE(is_batch_program("C:/Emu/run.exe"));
    const struct {
        const char* file;
        const char* templ;
        const char* expected;  // "<2>": refused
    } cases[] = {
        {"D:/Roms/100%.gba", "\"{ImagePath}\"", "<2>"},
        {"D:/Roms/Wow!.gba", "\"{ImagePath}\"", "<2>"},
        {"D:/Roms/A & B.gba", "\"{ImagePath}\"", "\"D:\\Roms\\A & B.gba\""},
        {"D:/Roms/A&B.gba", "{ImagePath}", "\"D:\\Roms\\A&B.gba\""},  // quoted, so cmd.exe leaves & alone
        {"D:/Roms/A^B(1).gba", "{ImageName}", "\"A^B(1).gba\""},
        {"D:/Roms/Plain.gba", "{ImagePath}", "D:\\Roms\\Plain.gba"},
    };
    for (const auto& c : cases) EXPECT_EQ(expand(c.templ, c.file, true), c.expected) << c.file;
    // The same names are fine for a program that is not run through cmd.exe.
    EXPECT_EQ(expand("\"{ImagePath}\"", "D:/Roms/100%.gba"), "\"D:\\Roms\\100%.gba\"");
}

TEST(LaunchCommand, TheLineHoldsAtMost639Characters) {
    const char* templ = "-batch -fullscreen -- \"{ImagePath}\"";  // 24 characters around the path
    // 3 characters of drive and 612 letters make a path of 615, and with the 24 around it the line
    // is exactly 639. One more letter makes 640 and is refused.
    std::string fits = "D:/" + std::string(639 - 24 - 3, 'a');
    std::string over = fits + "a";
    EXPECT_EQ(expand(templ, fits.c_str()).size(), 639u);
    EXPECT_EQ(expand(templ, over.c_str()), "<1>");
    // This path would fit by itself, but with the 24 characters around it the line comes to 654:
    // the limit is for the finished line, not for the value.
    std::string path630 = "D:/" + std::string(627, 'p');
    EXPECT_EQ(expand(templ, path630.c_str()), "<1>");
}

// A list of emulators in the order they were added, each with a program file on disk. Choosing
// looks at the core files on disk, so the cores are written as files too.
struct Emus {
    std::string root;
    std::vector<EmulatorChoice> list;
    explicit Emus(const char* name) : root(scratch_folder(name)) {}
    // Copies the fields from the catalogue row of that name; a name the catalogue lacks adds
    // nothing. Cores go into a "cores" folder beside the program, where the lookup expects them.
    void add(const char* catalogue_name, std::vector<const char*> cores = {}) {
        for (int r = 0; r < CATALOGUE_COUNT; r++) {
            if (strcmp(CATALOGUE[r].name, catalogue_name) != 0) continue;
            EmulatorChoice c = {};
            COPY_FIELD(c.name, CATALOGUE[r].name);
            std::string program = root + "/" + catalogue_name + "/" + catalogue_name + ".exe";
            write_test_file(program, "MZ");
            COPY_FIELD(c.program, program.c_str());
            COPY_FIELD(c.launch_options, CATALOGUE[r].launch_options);
            COPY_FIELD(c.systems, CATALOGUE[r].systems);
            c.abilities = CATALOGUE[r].abilities;
            c.is_retroarch = strcmp(catalogue_name, "RetroArch") == 0;
            for (const char* core : cores)
                write_test_file(root + "/" + catalogue_name + "/cores/" + core + "_libretro.dll", "MZ");
            list.push_back(c);
        }
    }
    // Turns the choice into one word for the tables: "-" when no emulator fits, the name alone, or
    // the name and core as in "RetroArch:mgba".
    std::string choose(const char* system, bool zip, const char* choice, std::string* core = nullptr) {
        char core_path[CORE_PATH_WIDTH], core_name[CORE_NAME_WIDTH];
        int i = choose_emulator(list.data(), (int)list.size(), system, zip, choice, core_path, core_name);
        if (core) *core = core_name;
        if (i < 0) return "-";
        return std::string(list[i].name) + (core_name[0] ? std::string(":") + core_name : "");
    }
};

TEST(LaunchCommand, ChoosingTheEmulator) {
    Emus e("choose");
    e.add("mGBA");
    e.add("PCSX2");
    e.add("Cemu");
    // The first core's file name begins with "gpsp" but is not the gpsp core, so asking for
    // "RetroArch:gpsp" must fail rather than match on the beginning.
    e.add("RetroArch", {"gpsp_missing_not", "mgba", "snes9x"});
    const struct {
        const char* system;
        bool zip;
        const char* choice;
        const char* expected;
    } cases[] = {
        {"gba", false, nullptr, "mGBA"},               // catalogue order
        {"gba", false, "RetroArch", "RetroArch:mgba"},  // the first core present
        {"gba", false, "RetroArch:gpsp", "-"},          // no such core file
        {"gba", false, "mgba:anything", "mGBA"},        // a core part means nothing to others
        {"snes", true, nullptr, "RetroArch:snes9x"},
        {"ps2", true, nullptr, "-"},                    // PCSX2 opens no zips
        {"ps2", false, "Mednafen", "-"},
        {"switch", false, nullptr, "-"},
        {"wiiu", false, nullptr, "Cemu"},
    };
    for (const auto& c : cases) EXPECT_EQ(e.choose(c.system, c.zip, c.choice), c.expected) << c.system << " " << (c.choice ? c.choice : "");

    // Neither of the first two emulators can take a zipped SNES game, so there is no answer until
    // one that can is added.
    Emus only("choose-zip");
    only.add("PCSX2");
    only.add("Cemu");
    EXPECT_EQ(only.choose("snes", true, nullptr), "-");
    only.add("Snes9x");
    EXPECT_EQ(only.choose("snes", true, nullptr), "Snes9x");

    char choices[CHOICES_FOR_SYSTEM_MAX][CHOICE_WIDTH];
    // RetroArch is offered with the core that plays the system; its snes9x core gives no entry for
    // "gba".
    int n = emulator_choices_for_system(e.list.data(), (int)e.list.size(), "gba", choices);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(choices[0], "mGBA");
    EXPECT_STREQ(choices[1], "RetroArch:mgba");

    // The core's file goes into the line with Windows slashes.
    char core_path[CORE_PATH_WIDTH];
    // Index 3 is RetroArch, the fourth one added above.
    ASSERT_TRUE(retroarch_core_path(e.list[3].program, "mgba", core_path, sizeof core_path));
    LaunchValues v = {"C:/Roms/Game.gba", "Game", "Game Boy Advance", "", core_path, false};
    char out[ARGUMENTS_WIDTH];
    // The row is taken by position and must be the one whose options pass a core with -L. If
    // catalogue rows move, this number has to move with them.
    ASSERT_EQ(expand_launch_options(CATALOGUE[34].launch_options, &v, out, sizeof out), EXPAND_OK);
    std::string core_windows = core_path;
    for (char& c : core_windows)
        if (c == '/') c = '\\';
    EXPECT_EQ(std::string(out), "-f -L \"" + core_windows + "\" \"C:\\Roms\\Game.gba\"");
    EXPECT_NE(core_windows.find("\\cores\\mgba_libretro.dll"), std::string::npos);
}

TEST(LaunchCommand, DiscListsAreWrittenOnceWithSafeNames) {
    std::string root = scratch_folder("disc-lists");
    std::string discs = root + "/discs";
    // The characters : < > can't stand in a Windows file name, so the list's own name gets "_" for
    // each, while the lines inside keep the paths unchanged. The disc part is dropped from the
    // name.
    const char* files[] = {"D:/PS1/Game: Part <1> (USA) (Disc 1 of 2).chd", "D:/PS1/Game: Part <1> (USA) (Disc 2 of 2).chd"};
    char path[DISC_LIST_WIDTH];
    ASSERT_TRUE(write_disc_list(discs.c_str(), "ps1", files[0], files, 2, path));
    std::string p = path;
    EXPECT_EQ(p.substr(p.rfind('/') + 1), "Game_ Part _1_ (USA).m3u");
    EXPECT_EQ(p.find(discs + "/ps1/"), 0u);
    EXPECT_EQ(read_test_file(p), "D:\\PS1\\Game: Part <1> (USA) (Disc 1 of 2).chd\nD:\\PS1\\Game: Part <1> (USA) (Disc 2 of 2).chd\n");
    // An old time is set as a marker: a second write of the same list would replace it with the
    // current time.
    ASSERT_TRUE(file_set_modified(path, 1000000));
    ASSERT_TRUE(write_disc_list(discs.c_str(), "ps1", files[0], files, 2, path));
    EXPECT_EQ(file_info(path).modified, 1000000);  // unchanged: left alone
    EXPECT_FALSE(write_disc_list("", "ps1", files[0], files, 2, path));
}

// The name comes from the game's record first, then from the program's file name looked up in the
// catalogue (pcsx2-qt.exe gives PCSX2), and failing both the text says "Its emulator". A game that
// isn't in the list gives no message.
TEST(LaunchCommand, ClosedRightAwayNamesTheEmulator) {
    Game games[3] = {};
    COPY_FIELD(games[0].store, "PS1");
    COPY_FIELD(games[0].id, "r1");
    COPY_FIELD(games[0].game_file, "D:/a.chd");
    COPY_FIELD(games[0].emulator_name, "DuckStation");
    // The copies keep the store, so the id alone tells the three games apart.
    games[1] = games[0];
    COPY_FIELD(games[1].id, "r2");
    games[1].emulator_name[0] = 0;
    COPY_FIELD(games[1].program_path, "C:/Emu/pcsx2-qt.exe");
    games[2] = games[1];
    COPY_FIELD(games[2].id, "r3");
    COPY_FIELD(games[2].program_path, "C:/Emu/unknown.exe");
    char text[200];
    ASSERT_TRUE(emulator_closed_message(games, 3, "PS1", "r1", text, sizeof text));
    EXPECT_STREQ(text, "DuckStation closed right away. Open DuckStation on its own once to see what it wants.");
    ASSERT_TRUE(emulator_closed_message(games, 3, "PS1", "r2", text, sizeof text));
    EXPECT_STREQ(text, "PCSX2 closed right away. Open PCSX2 on its own once to see what it wants.");
    ASSERT_TRUE(emulator_closed_message(games, 3, "PS1", "r3", text, sizeof text));
    EXPECT_STREQ(text, "Its emulator closed right away. Open it on its own once to see what it wants.");
    EXPECT_FALSE(emulator_closed_message(games, 3, "Steam", "r1", text, sizeof text));
}

}  // namespace
