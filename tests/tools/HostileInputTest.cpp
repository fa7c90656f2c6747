// tsxskin against careless and hostile use: failed writes, outputs that would mislead, bad bytes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "scenefile/SceneFile.h"
#include "tests/support/CommandLineTestSupport.h"

namespace fs = std::filesystem;

namespace {

using clitest::ReadText;

// Starts the tsxskin binary as a child process with awkward arguments, files and resource limits,
// and judges it by its exit status, its error text and the files it leaves. A shared helper
// redirects both streams to files, sets the limits in the child alone and reads the texts back
// once it has ended. The statuses expected are 0 for success, 1 for no skin, 64 for wrong
// arguments, 65 for unreadable input and 73 for an output that cannot be written. Tests that list
// a folder empty it first, so a forgotten temporary shows up as an extra name. The signal test
// instead calls the file writer directly in a forked copy of the test.
struct Outcome {
  int status; // -1 when the program did not exit by itself
  std::string stderrText, stdoutText;
};

struct Limits {
  rlim_t fileSize = RLIM_INFINITY;
  rlim_t addressSpace = RLIM_INFINITY;
  const char* standardOutput = nullptr; // a file to write it to instead of one the test reads
  int standardOutputDescriptor = -1;    // or a descriptor of the test's, such as a pipe's end
  bool closeStandardInput = false;      // started as by `tsxskin ... <&-`
};

// Runs tsxskin with `arguments` (no shell in between, so any byte can be passed) under `limits`.
Outcome RunTsxSkin(const std::vector<std::string>& arguments, Limits limits = {}) {
  const fs::path err = clitest::TestOutputDir(HOSTILE_INPUT_TEST_OUTPUT) / "stderr.txt";
  const fs::path out = clitest::TestOutputDir(HOSTILE_INPUT_TEST_OUTPUT) / "stdout.txt";
  const pid_t child = fork();
  if (child == 0) {
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A standard output given by the test is opened as it is, never made: it may be a device of the
    // system's.
    const int outFd = limits.standardOutputDescriptor >= 0 ? limits.standardOutputDescriptor
                      : limits.standardOutput              ? ::open(limits.standardOutput, O_WRONLY)
                                              : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errFd < 0 || outFd < 0)
      _exit(120);
    ::dup2(errFd, 2);
    ::dup2(outFd, 1);
    if (limits.closeStandardInput)
      ::close(0);
    // The tool starts as from a shell, whatever its test runner ignores.
    ::signal(SIGPIPE, SIG_DFL);
    const rlimit fileSize{limits.fileSize, limits.fileSize};
    ::setrlimit(RLIMIT_FSIZE, &fileSize);
    const rlimit addressSpace{limits.addressSpace, limits.addressSpace};
    ::setrlimit(RLIMIT_AS, &addressSpace);
    std::vector<char*> argv{const_cast<char*>(TSXSKIN_BINARY)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(TSXSKIN_BINARY, argv.data());
    _exit(121);
  }
  int raw = 0;
  ::waitpid(child, &raw, 0);
  return {clitest::ExitStatus(raw), ReadText(err), ReadText(out)};
}

std::string Example(const std::string& name) {
  return std::string(EXAMPLES_DIR) + "/" + name;
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The names of the files in `dir`, sorted.
std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  // A directory is iterated in no particular order; sorting lets the tests compare with a fixed
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

// What a path outside the tests' folders is, to check that a run left it as it was: "character device
// 1:7", "link to /proc/self/fd/1", "regular file", "folder", "missing", ...
std::string SystemFileState(const char* path) {
  struct stat status;
  if (::lstat(path, &status) != 0)
    return "missing";
  if (S_ISCHR(status.st_mode))
    return "character device " + std::to_string(major(status.st_rdev)) + ":" +
           std::to_string(minor(status.st_rdev));
  if (S_ISLNK(status.st_mode))
    return "link to " + fs::read_symlink(path).string();
  if (S_ISREG(status.st_mode))
    return "regular file";
  return S_ISDIR(status.st_mode) ? "folder" : "another kind of file";
}

// A folder with nothing in it for the outputs of one case.
fs::path EmptyFolder(const std::string& name) {
  const fs::path dir = clitest::TestOutputDir(HOSTILE_INPUT_TEST_OUTPUT) / name;
  // Removes what an earlier run of the tests left, so that a listing shows only what this case
  // made.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

struct OutputOption {
  const char* option;
  const char* file;
};

const OutputOption outputOptions[] = {{"--report", "out.json"},
                                      {"--audit-json", "audit.json"},
                                      {"--obj", "skin.obj"},
                                      {"--png", "picture.png"}};

} // namespace

// The size limit breaks the write off partway. The old text must survive, which rules out writing
// straight into the target, and the folder must hold nothing but the target, which rules out a
// temporary left behind.
TEST(AtomicOutputs, AWriteCutShortLeavesTheEarlierFileAndNoPartOfTheNewOne) {
  for (const OutputOption& output : outputOptions) {
    SCOPED_TRACE(output.option);
    // Adding 2 skips the dashes, so --obj works in the folder cut-obj.
    const fs::path dir = EmptyFolder(std::string("cut-") + (output.option + 2));
    const fs::path target = dir / output.file;
    WriteText(target, "an earlier run's output\n");
    // Every output of the vase is larger than 2000 bytes.
    const Outcome outcome =
        RunTsxSkin({Example("vase.json"), output.option, target.string()}, {.fileSize = 2000});
    EXPECT_EQ(outcome.status, 73) << outcome.stderrText;
    EXPECT_NE(outcome.stderrText.find("cannot write"), std::string::npos) << outcome.stderrText;
    EXPECT_NE(outcome.stderrText.find(target.string()), std::string::npos) << outcome.stderrText;
    EXPECT_EQ(ReadText(target), "an earlier run's output\n");
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{output.file});
  }
}

TEST(AtomicOutputs, AWholeWriteReplacesTheEarlierFileWithTheUsualPermissions) {
  for (const OutputOption& output : outputOptions) {
    SCOPED_TRACE(output.option);
    const fs::path dir = EmptyFolder(std::string("whole-") + (output.option + 2));
    const fs::path target = dir / output.file;
    WriteText(target, "an earlier run's output\n");
    // The child inherits the mask, so it is fixed here to make the expected mode independent of
    // the caller's, then put back at once. With 022 a file created as 0666 gets 0644, the mode
    // checked below.
    const mode_t mask = ::umask(022);
    const Outcome outcome = RunTsxSkin({Example("vase.json"), output.option, target.string()});
    ::umask(mask);
    EXPECT_EQ(outcome.status, 0) << outcome.stderrText;
    // Also bears out what the cut-short test relies on: each output is longer than its 2000-byte
    // limit.
    EXPECT_GT(fs::file_size(target), 2000u);
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{output.file});
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
  }
}

TEST(AtomicOutputs, AFullDeviceIsACannotWrite) {
  // /dev/full is the system's, not the test's: a writer that replaced its target instead of writing
  // into it would put a regular file there for every later run, so the device is checked before each
  // run (no run without it) and after.
  const std::string device = SystemFileState("/dev/full");
  ASSERT_EQ(device.rfind("character device", 0), 0u) << "/dev/full is " << device;
  for (const OutputOption& output : outputOptions) {
    SCOPED_TRACE(output.option);
    const Outcome outcome = RunTsxSkin({Example("vase.json"), output.option, "/dev/full"});
    EXPECT_EQ(outcome.status, 73) << outcome.stderrText;
    EXPECT_NE(outcome.stderrText.find("cannot write"), std::string::npos) << outcome.stderrText;
    ASSERT_EQ(SystemFileState("/dev/full"), device);
  }
}

TEST(AtomicOutputs, AnAuditThatCannotBeWrittenToStandardOutputIsACannotWrite) {
  const std::string device = SystemFileState("/dev/full");
  ASSERT_EQ(device.rfind("character device", 0), 0u) << "/dev/full is " << device;
  const Outcome outcome = RunTsxSkin({Example("vase.json"), "--audit"}, {.standardOutput = "/dev/full"});
  EXPECT_EQ(outcome.status, 73) << outcome.stderrText;
  EXPECT_EQ(outcome.stderrText,
            "tsxskin: cannot write the audit to standard output: No space left on device\n");
  EXPECT_EQ(SystemFileState("/dev/full"), device);
}

// tsxskin ... --obj /dev/stdout | head -1: the reader gone, a write fails with EPIPE and is said to have
// failed, as any other write is, not a death by SIGPIPE; the outputs to files are written all the same.
TEST(AtomicOutputs, AReaderGoneFromStandardOutputIsACannotWrite) {
  const fs::path dir = EmptyFolder("reader-gone");
  struct Row {
    std::vector<std::string> options;
    std::string message;
  };
  std::vector<Row> rows{{{"--audit"}, "tsxskin: cannot write the audit to standard output: Broken pipe\n"}};
  for (const OutputOption& output : outputOptions)
    rows.push_back(
        {{output.option, "/dev/stdout", output.option == std::string("--report") ? "--obj" : "--report",
          (dir / "file").string()},
         std::string("cannot write ")});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.options[0]);
    fs::remove(dir / "file");
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    std::vector<std::string> arguments{Example("vase.json")};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    const Outcome outcome = RunTsxSkin(arguments, {.standardOutputDescriptor = ends[1]});
    ::close(ends[1]);
    EXPECT_EQ(outcome.status, 73) << outcome.stderrText;
    if (row.options.size() == 1) {
      EXPECT_EQ(outcome.stderrText, row.message);
    } else {
      EXPECT_NE(outcome.stderrText.find(row.message +
                                        (row.options[0] == "--png"      ? "PNG"
                                         : row.options[0] == "--obj"    ? "OBJ"
                                         : row.options[0] == "--report" ? "report"
                                                                        : "audit") +
                                        " /dev/stdout: Broken pipe\n"),
                std::string::npos)
          << outcome.stderrText;
      // The other output went to its file, whole.
      EXPECT_GT(fs::file_size(dir / "file"), 0u);
    }
  }
  fs::remove_all(dir);
}

// Started with standard input closed (tsxskin ... <&-): the outputs to files are written as ever, not
// taken for failures, and /dev/stdin names no descriptor, so a write there fails instead of reaching a
// file the tool opened meanwhile (the scene, the picture's fonts) on descriptor 0.
TEST(AtomicOutputs, AClosedStandardInputIsNeitherAFailureNorAnOutput) {
  const fs::path dir = EmptyFolder("closed-standard-input");
  const std::string obj = (dir / "skin.obj").string(), report = (dir / "report.json").string(),
                    png = (dir / "picture.png").string();
  const Outcome open = RunTsxSkin({Example("vase.json"), "--obj", obj});
  ASSERT_EQ(open.status, 0) << open.stderrText;
  const std::string skin = ReadText(obj);
  fs::remove(obj);
  struct Row {
    std::vector<std::string> options;
    int status;
    std::string stderrText;
  };
  const Row rows[] = {
      {{"--obj", obj, "--report", report}, 0, ""},
      {{"--report", report, "--obj", "/dev/stdin"},
       73,
       "tsxskin: cannot write OBJ /dev/stdin: Bad file descriptor\n"},
      {{"--png", png, "--report", report, "--obj", "/dev/fd/0"},
       73,
       "tsxskin: cannot write OBJ /dev/fd/0: Bad file descriptor\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.options.back());
    std::vector<std::string> arguments{Example("vase.json")};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    const Outcome outcome = RunTsxSkin(arguments, {.closeStandardInput = true});
    EXPECT_EQ(outcome.status, row.status) << outcome.stderrText;
    // What a sanitized build adds at exit (its summary of the suppressed leaks of fontconfig) is not the
    // tool's.
    const std::string own =
        outcome.stderrText.substr(0, outcome.stderrText.find("-----\nSuppressions used:"));
    EXPECT_EQ(own.substr(0, own.find_last_not_of('-') + 1), row.stderrText);
    EXPECT_GT(fs::file_size(report), 0u);
    if (row.status == 0) {
      EXPECT_TRUE(ReadText(obj) == skin);
    }
    // No file of the run's took the OBJ meant for descriptor 0.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
      if (entry.path().filename() != "skin.obj") {
        EXPECT_FALSE(ReadText(entry.path()) == skin) << entry.path();
      }
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  fs::remove_all(dir);
}

// A folder cannot be replaced by a file. The listing also shows that no temporary stays beside it
// after the failure.
TEST(AtomicOutputs, AFolderInTheWayIsACannotWriteAndStaysAsItWas) {
  const fs::path dir = EmptyFolder("folder-in-the-way");
  fs::create_directory(dir / "out.json");
  const Outcome outcome = RunTsxSkin({Example("vase.json"), "--report", (dir / "out.json").string()});
  EXPECT_EQ(outcome.status, 73) << outcome.stderrText;
  EXPECT_TRUE(fs::is_directory(dir / "out.json"));
  EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"out.json"});
}

// An old OBJ left in place would pass for the result of this run, so it must go when there is no
// skin, and the user must be told which file went.
TEST(AtomicOutputs, NoSkinRemovesAnEarlierObjAndSaysSo) {
  const fs::path dir = EmptyFolder("no-skin");
  const fs::path obj = dir / "skin.obj";
  WriteText(obj, "o an earlier skin\n");
  const Outcome outcome = RunTsxSkin({Example("errors/one-face.json"), "--obj", obj.string()});
  EXPECT_EQ(outcome.status, 1) << outcome.stderrText;
  EXPECT_FALSE(fs::exists(obj));
  EXPECT_NE(outcome.stderrText.find("no skin was made; removed the earlier file " + obj.string()),
            std::string::npos)
      << outcome.stderrText;
}

TEST(AtomicOutputs, NoSkinRemovesNothingThroughANameOfADescriptor) {
  // The earlier OBJ is reached through a descriptor (standard output, a file of the test's) by a link
  // of the test's own, so that a run that removed what the path names would remove no name of the
  // system's.
  const fs::path dir = EmptyFolder("no-skin-descriptor");
  const fs::path stdoutFile = dir / "standard-output.txt", link = dir / "skin.obj";
  WriteText(stdoutFile, "");
  fs::create_symlink("/proc/self/fd/1", link);
  const Outcome outcome = RunTsxSkin({Example("errors/one-face.json"), "--obj", link.string()},
                                     {.standardOutput = stdoutFile.c_str()});
  EXPECT_EQ(outcome.status, 1) << outcome.stderrText;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(outcome.stderrText.find("removed"), std::string::npos) << outcome.stderrText;
}

// Linux lets a folder be opened for reading and fails only at the read, so without a check of its
// own it could look like an empty or broken file. The two names cover the JSON and the OBJ reader.
TEST(UnreadableInput, AFolderIsNamedAsOneForBothReaders) {
  const fs::path dir = EmptyFolder("folder-as-scene");
  for (const char* name : {"scene.json", "sections.obj"}) {
    SCOPED_TRACE(name);
    fs::create_directory(dir / name);
    const Outcome outcome = RunTsxSkin({(dir / name).string()});
    EXPECT_EQ(outcome.status, 65) << outcome.stderrText;
    EXPECT_EQ(outcome.stderrText, "tsxskin: " + (dir / name).string() + ": is a folder, not a file\n");
  }
}

TEST(UnreadableInput, AFileBeyondTheSizeBoundIsRefusedBeforeItIsRead) {
  struct Row {
    const char* file;
    uintmax_t size;
  };
  // Sparse: they take no room on the disk; read, they would take their size in memory and more. A file of
  // exactly the bound is read: what is wrong with it is then its content (a NUL after its first byte), at
  // its place, where one byte more is refused by its size alone.
  const Row rows[] = {{"huge.json", uintmax_t(8) << 40},
                      {"six-gigabytes.obj", uintmax_t(6) << 30},
                      {"just-beyond.json", (uintmax_t(256) << 20) + 1},
                      {"exactly-the-bound.json", uintmax_t(256) << 20}};
  const fs::path dir = EmptyFolder("larger-than-the-bound");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const fs::path scene = dir / row.file;
    { std::ofstream(scene) << "{"; }
    fs::resize_file(scene, row.size);
#if defined(__SANITIZE_ADDRESS__)
    const rlim_t addressSpace = RLIM_INFINITY; // the sanitizer reserves terabytes for its shadow
#else
    const rlim_t addressSpace = rlim_t(1) << 30;
#endif
    const Outcome outcome = RunTsxSkin({scene.string()}, {.addressSpace = addressSpace});
    fs::remove(scene);
    EXPECT_EQ(outcome.status, 65) << outcome.stderrText;
    if (row.size == uintmax_t(256) << 20)
      EXPECT_EQ(outcome.stderrText.rfind("tsxskin: " + scene.string() + ":1:2: ", 0), 0u)
          << outcome.stderrText;
    else
      EXPECT_EQ(outcome.stderrText,
                "tsxskin: " + scene.string() + ": is too large: " + std::to_string(row.size) +
                    " bytes, where a scene or OBJ file holds at most 268435456 (256 MiB)\n");
  }
}

// Well-formed JSON text that is UTF-8 throughout.
bool IsUtf8Json(const std::string& text) {
  // By default RapidJSON passes bytes in strings through unchecked; the flag makes a malformed
  // UTF-8 sequence a parse error.
  rapidjson::Document document;
  document.Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
  return !document.HasParseError();
}

// Unlike the sparse file above, these texts are small enough to be read; memory runs out while the
// scene is built from them. The failure must still end in the same message and status, not in an
// uncaught bad_alloc.
TEST(UnreadableInput, AFileWhoseSceneDoesNotFitInMemoryIsSaidToBeSo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator ends the program where an allocation fails";
#else
  struct Row {
    const char* file;
    std::string start, repeated, end;
    bool sizeGiven; // in the message
  };
  // Files that read in (an OBJ file streams), but whose scene takes several times their size.
  const Row rows[] = {
      {"zeros.json", R"({"nodes": [{"name": "P", "type": "polyhedron", "vertices": [[0,0,0])", ",[0,0,0]",
       "]}]}", true},
      {"zeros.obj", "o A\n", "v 0 0 0\n", "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const fs::path scene = EmptyFolder("scene-larger-than-memory") / row.file;
    std::string text = row.start;
    // Starts at 1 because the JSON opening already holds the first vertex, which makes 5,000,000
    // there; the OBJ file gets 4,999,999. Either text comes to about 40 MB, at 8 bytes a vertex.
    for (int i = 1; i < 5'000'000; ++i)
      text += row.repeated;
    text += row.end;
    WriteText(scene, text);
    // 120 MiB leaves room for the 40 MB of text, but not for the scene on top of it.
    const Outcome outcome = RunTsxSkin({scene.string()}, {.addressSpace = rlim_t(120) << 20});
    fs::remove(scene);
    EXPECT_EQ(outcome.status, 65) << outcome.stderrText;
    const std::string size = row.sizeGiven ? " (" + std::to_string(text.size()) + " bytes)" : "";
    EXPECT_EQ(outcome.stderrText,
              "tsxskin: " + scene.string() + ": is too large to read into memory" + size + "\n");
  }
#endif
}

TEST(BadBytes, NamesThatAreNotUtf8ReachEveryOutputAsUtf8) {
  const std::string replacement = "\xEF\xBF\xBD"; // U+FFFD
  struct Row {
    const char* what;
    std::string sceneFile; // its name has a byte that is not UTF-8
    std::string text;
    std::string shownName; // a name with its bad byte replaced, as the audit shows it
    std::string inReport;  // a name the report shows
  };
  // The bytes are bad in different ways: FE and FF occur nowhere in UTF-8, while C3 opens a
  // two-byte sequence that the line end then breaks off. The literal is split after \xFF because a
  // hex escape takes in all hex digits that follow, and the 0 of the name would become part of it.
  const Row rows[] = {
      {"OBJ section names and file name", "sections\xFE.obj",
       "o Ring\xFF"
       "0\nv 1 0 0\nv 0 1 0\nv -1 0 0\nf 1 2 3\n"
       "o Ring\xC3\nv 1 0 1\nv 0 1 1\nv -1 0 1\nf 4 5 6\n",
       "Ring" + replacement + "0", "sections" + replacement}, // the group is named after the file
      {"a scene file's name", "vase\xFF.json", ReadText(Example("vase.json")), "vase" + replacement + ".json",
       "Vase"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Of the two scene names only the one ending in .obj has j as its last letter, so each row
    // gets its own folder.
    const fs::path dir =
        EmptyFolder(std::string("bad-bytes-") + (row.sceneFile.back() == 'j' ? "obj" : "json"));
    const fs::path scene = dir / row.sceneFile;
    WriteText(scene, row.text);
    const Outcome outcome =
        RunTsxSkin({scene.string(), "--audit", "--audit-json", (dir / "audit.json").string(), "--report",
                    (dir / "report.json").string(), "--png", (dir / "picture.png").string(), "--obj",
                    (dir / "skin.obj").string()});
    EXPECT_EQ(outcome.status, 0) << outcome.stderrText;
    const std::string audit = ReadText(dir / "audit.json"), report = ReadText(dir / "report.json");
    EXPECT_TRUE(IsUtf8Json(audit)) << audit.substr(0, 300);
    EXPECT_TRUE(IsUtf8Json(report)) << report.substr(0, 300);
    // The quotes make this match a whole JSON string, not a part of a longer name.
    EXPECT_NE(report.find("\"" + row.inReport + "\""), std::string::npos) << report.substr(0, 300);
    EXPECT_TRUE(fs::exists(dir / "picture.png"));
    EXPECT_TRUE(fs::exists(dir / "skin.obj"));
    for (const std::string* text : {&audit, &outcome.stdoutText}) {
      EXPECT_NE(text->find(row.shownName), std::string::npos) << text->substr(0, 300);
      // C3 is not looked for, since it is also a proper lead byte in valid text; the JSON outputs
      // are checked for it by IsUtf8Json.
      for (const char bad : {'\xFF', '\xFE'})
        EXPECT_EQ(text->find(bad), std::string::npos) << text->substr(0, 300);
    }
  }
}

TEST(BadBytes, WrongArgumentsAreQuotedShortAndEscaped) {
  struct Row {
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::string longWord(100'000, 'w'); // one argument may have at most 128 KiB
  // At most 40 bytes of the argument are quoted: two dashes and 38 letters in the first row; 1,
  // the control byte and 38 letters in the second. An escaped byte counts as one, although it is
  // shown as four characters. The size is that of the whole argument, 100,000 + 2.
  const Row rows[] = {
      {{"--" + longWord}, "tsxskin: unknown option --" + std::string(38, 'w') + "... (100002 bytes)\n"},
      {{"--fail-alloc", "1\x01" + longWord, "x.json"},
       "tsxskin: --fail-alloc takes a whole number from 1 on, not '1\\x01" + std::string(38, 'w') +
           "... (100002 bytes)'\n"},
      {{"--png-size", "4x\xFF", "x.json"},
       "tsxskin: --png-size takes WIDTHxHEIGHT from 160x120 to 4096x4096, not '4x\\xFF'\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message.substr(0, 60));
    const Outcome outcome = RunTsxSkin(row.arguments);
    EXPECT_EQ(outcome.status, 64);
    // Only the first line is compared, so more text may follow the message.
    EXPECT_EQ(outcome.stderrText.substr(0, outcome.stderrText.find('\n') + 1), row.message);
  }
}

TEST(OutputPaths, AnOutputThatIsTheSceneOrAnotherOutputIsRefusedAndNothingIsTouched) {
  const fs::path dir = EmptyFolder("clashes");
  const std::string scene = (dir / "vase.json").string(), sections = (dir / "bottle.obj").string();
  fs::copy_file(Example("vase.json"), scene);
  fs::copy_file(Example("bottle.obj"), sections);
  // The link's target is relative, so it is looked up in the link's own folder and leads to the
  // copied scene.
  fs::create_symlink("vase.json", dir / "link.json");
  const std::string other = (dir / "other.out").string();
  struct Row {
    std::vector<std::string> arguments;
    std::string message;
  };
  // The scene is reached by its own path, through a dot folder and through a link, so comparing
  // path texts would not be enough. Two outputs can also clash before either exists, as other.out
  // does. An option in the place of a file name is refused, or a file called --audit could be
  // written.
  const Row rows[] = {
      {{scene, "--obj", scene}, "the OBJ output " + scene + " is the scene file itself"},
      {{sections, "--obj", sections}, "the OBJ output " + sections + " is the scene file itself"},
      {{scene, "--report", scene}, "the report output " + scene + " is the scene file itself"},
      {{scene, "--png", (dir / "." / "vase.json").string()},
       "the PNG output " + (dir / "." / "vase.json").string() + " is the scene file itself"},
      {{scene, "--audit-json", (dir / "link.json").string()},
       "the audit output " + (dir / "link.json").string() + " is the scene file itself"},
      {{scene, "--obj", other, "--report", other}, "the OBJ and the report outputs are one file, " + other},
      {{scene, "--obj", other, "--obj", other + "2"}, "--obj is given twice"},
      {{scene, "--audit", "--audit"}, "--audit is given twice"},
      {{scene, "--obj", "--audit"}, "--obj needs OUT.obj, not the option --audit"},
      {{scene, "--png", "--", other}, "--png needs OUT.png, not the option --"},
  };
  // Read before the runs, to show afterwards that a refused command has changed neither input.
  const std::string sceneText = ReadText(scene), sectionsText = ReadText(sections);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    const Outcome outcome = RunTsxSkin(row.arguments);
    EXPECT_EQ(outcome.status, 64) << outcome.stderrText;
    EXPECT_EQ(outcome.stderrText.substr(0, outcome.stderrText.find('\n') + 1),
              "tsxskin: " + row.message + "\n");
    EXPECT_EQ(ReadText(scene), sceneText);
    EXPECT_EQ(ReadText(sections), sectionsText);
    // other.out is missing from this list on purpose: a refusal must come before any output is
    // created.
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"bottle.obj", "link.json", "vase.json"}));
  }
}

TEST(OutputPaths, AfterTwoDashesASceneMayBeginWithADash) {
  const fs::path dir = EmptyFolder("dash");
  // The test moves into the folder and passes the bare name, since a full path would not begin
  // with a dash. The change of folder lasts for the rest of this process, so later tests must not
  // count on the earlier one.
  fs::copy_file(Example("vase.json"), dir / "-vase.json");
  ::chdir(dir.c_str());
  const Outcome outcome = RunTsxSkin({"--obj", "skin.obj", "--", "-vase.json"});
  EXPECT_EQ(outcome.status, 0) << outcome.stderrText;
  EXPECT_TRUE(fs::exists(dir / "skin.obj"));
}

TEST(OutputPaths, EveryOutputThisRunDoesNotWriteLeavesNoEarlierFile) {
  struct Row {
    const char* what;
    std::string scene;
    int status;
    std::vector<std::string> remaining; // of the four outputs, those this run wrote
    std::string said;
  };
  // What remains depends on how far the run gets: nothing when the scene cannot be read,
  // everything but the OBJ when it is read but makes no skin, and all four outputs when it does.
  const Row rows[] = {
      {"a scene that cannot be read",
       "missing.json",
       65,
       {},
       "the scene was not read; removed the earlier file"},
      {"a scene that makes no skin",
       Example("errors/no-selection.json"),
       1,
       {"audit.json", "picture.png", "report.json"},
       "no skin was made; removed the earlier file"},
      {"a skin", Example("vase.json"), 0, {"audit.json", "picture.png", "report.json", "skin.obj"}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path dir = EmptyFolder("stale");
    for (const char* name : {"audit.json", "picture.png", "report.json", "skin.obj"})
      WriteText(dir / name, "an earlier run's output\n");
    const Outcome outcome = RunTsxSkin(
        {row.scene, "--obj", (dir / "skin.obj").string(), "--report", (dir / "report.json").string(), "--png",
         (dir / "picture.png").string(), "--audit-json", (dir / "audit.json").string()});
    EXPECT_EQ(outcome.status, row.status) << outcome.stderrText;
    EXPECT_EQ(FilesIn(dir), row.remaining);
    // Being present is not enough: the text must have changed, or the file is just the old one
    // left lying.
    for (const std::string& name : row.remaining)
      EXPECT_NE(ReadText(dir / name), "an earlier run's output\n") << name;
    EXPECT_NE(outcome.stderrText.find(row.said), std::string::npos) << outcome.stderrText;
  }
}

TEST(AtomicOutputs, AReplacedFileKeepsItsModeAndALinkIsWrittenThrough) {
  for (const OutputOption& output : outputOptions) {
    SCOPED_TRACE(output.option);
    const fs::path dir = EmptyFolder(std::string("mode-") + (output.option + 2));
    const fs::path target = dir / output.file, link = dir / "link";
    WriteText(target, "an earlier run's output\n");
    // Mode 0600 differs from the 0644 a new file would get under the mask set below, so finding
    // 0600 afterwards proves that it was taken from the replaced file.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(output.file, link);
    const mode_t mask = ::umask(022);
    const Outcome outcome = RunTsxSkin({Example("vase.json"), output.option, link.string()});
    ::umask(mask);
    EXPECT_EQ(outcome.status, 0) << outcome.stderrText;
    // Renaming a finished file onto the link's own path would put a regular file in its place; the
    // program has to follow the link and replace what it points to.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), output.file);
    EXPECT_GT(fs::file_size(target), 2000u);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    std::vector<std::string> files{"link", output.file};
    // The place of "link" varies with the output's name: after audit.json, but before out.json.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(FilesIn(dir), files);
  }
}

// Where an output goes that is no regular file: the reading end the test keeps, and how the program
// reaches the other (a descriptor it is given, or a path in the case's folder).
enum class Carrier { Pipe, SocketPair, Fifo, ListeningSocket, Terminal };

struct DirectTarget {
  const char* path; // the output's path; "" for the file made in the case's folder
  int descriptor;   // the program's descriptor that carries it, -1 for none
  Carrier carrier;
  const char* linkTo; // when set, the output is a link in the case's folder to this path
};

// Everything that comes out of `fd` until its other end is closed.
std::string ReadToTheEnd(int fd) {
  std::string text;
  char block[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0) // a terminal's master says EIO once its last user has gone
      return text;
    text.append(block, size_t(got));
  }
}

// Runs tsxskin with `arguments`, the output reaching the test as `target` says; gives its status and
// what came through.
Outcome RunTsxSkinInto(const std::vector<std::string>& arguments, const DirectTarget& target,
                       const fs::path& dir) {
  const fs::path err = dir / "../stderr.txt";
  int reader = -1, writer = -1;
  const fs::path made = dir / "target";
  switch (target.carrier) {
  case Carrier::Pipe: {
    int ends[2];
    if (::pipe(ends) != 0)
      return {-2, "no pipe", ""};
    reader = ends[0];
    writer = ends[1];
    break;
  }
  case Carrier::SocketPair: {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
      return {-2, "no socket pair", ""};
    reader = ends[0];
    writer = ends[1];
    ::shutdown(writer, SHUT_RD);
    break;
  }
  case Carrier::Fifo: // opened once the program is running: an open for reading waits for a writer
    if (::mkfifo(made.c_str(), 0600) != 0)
      return {-2, "no FIFO", ""};
    break;
  case Carrier::ListeningSocket: {
    reader = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Bound by its name within the folder: a socket's whole path may be no longer than 107 bytes.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", made.filename().c_str());
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    const bool bound = ::bind(reader, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    fs::current_path(before);
    if (!bound || ::listen(reader, 1) != 0)
      return {-2, "no listening socket at " + made.string(), ""};
    break;
  }
  case Carrier::Terminal: {
    reader = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (reader < 0 || ::grantpt(reader) != 0 || ::unlockpt(reader) != 0)
      return {-2, "no terminal", ""};
    writer = ::open(::ptsname(reader), O_RDWR | O_NOCTTY);
    termios raw{};
    ::tcgetattr(writer, &raw);
    ::cfmakeraw(&raw); // the bytes as written, no line ends turned into CR LF
    ::tcsetattr(writer, TCSANOW, &raw);
    break;
  }
  }
  std::string path = target.path;
  if (target.carrier == Carrier::Terminal && path.empty())
    path = ::ptsname(reader);
  else if (target.carrier == Carrier::ListeningSocket)
    path = made.filename().string(); // from the folder, where the program runs
  else if (path.empty())
    path = made.string();
  if (target.linkTo != nullptr) {
    fs::create_symlink(target.linkTo, dir / "link");
    path = (dir / "link").string();
  }
  std::vector<std::string> argv = arguments;
  argv.push_back(path);
  const pid_t child = fork();
  if (child == 0) {
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int nullFd = ::open("/dev/null", O_WRONLY);
    if (errFd < 0 || nullFd < 0 || ::chdir(dir.c_str()) != 0)
      _exit(120);
    ::dup2(errFd, 2);
    ::dup2(nullFd, 1);
    if (target.descriptor >= 0 && ::dup2(writer, target.descriptor) < 0)
      _exit(122);
    if (reader >= 0)
      ::close(reader);
    std::vector<char*> pointers{const_cast<char*>(TSXSKIN_BINARY)};
    for (const std::string& argument : argv)
      pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    ::execv(TSXSKIN_BINARY, pointers.data());
    _exit(121);
  }
  if (writer >= 0 && target.carrier != Carrier::Terminal)
    ::close(writer);
  std::string text;
  if (target.carrier == Carrier::Fifo)
    reader = ::open(made.c_str(), O_RDONLY);
  if (target.carrier == Carrier::ListeningSocket) {
    // Waits for the program to connect, or to end without connecting.
    pollfd waiting{reader, POLLIN, 0};
    int raw = 0;
    while (::poll(&waiting, 1, 100) == 0)
      if (::waitpid(child, &raw, WNOHANG) == child) {
        ::close(reader);
        return {clitest::ExitStatus(raw), ReadText(err), ""};
      }
    const int connection = ::accept(reader, nullptr, nullptr);
    text = ReadToTheEnd(connection);
    ::close(connection);
  } else if (target.carrier == Carrier::Terminal) {
    // The test keeps its own end of the terminal open (a terminal whose last user has gone may drop
    // what it holds), reads while the program runs, and once it has ended takes what is left.
    ::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) | O_NONBLOCK);
    int raw = 0;
    bool ended = false;
    for (;;) {
      pollfd waiting{reader, POLLIN, 0};
      const bool ready = ::poll(&waiting, 1, 100) > 0;
      char block[1 << 16];
      const ssize_t got = ready ? ::read(reader, block, sizeof block) : 0;
      if (got > 0) {
        text.append(block, size_t(got));
        continue;
      }
      if (ended)
        break;
      // One more pass after the program's end, for what it wrote last.
      ended = ::waitpid(child, &raw, WNOHANG) == child;
    }
    ::close(writer);
    ::close(reader);
    return {clitest::ExitStatus(raw), ReadText(err), text};
  } else {
    text = ReadToTheEnd(reader);
  }
  ::close(reader);
  int raw = 0;
  ::waitpid(child, &raw, 0);
  return {clitest::ExitStatus(raw), ReadText(err), text};
}

TEST(DirectOutputs, EveryOutputReachesPipesSocketsFifosTerminalsAndDescriptorsWhole) {
  const DirectTarget targets[] = {
      {"/dev/stdout", 1, Carrier::Pipe, nullptr},
      {"/dev/stderr", 2, Carrier::Pipe, nullptr},
      {"/dev/fd/5", 5, Carrier::Pipe, nullptr},
      {"/proc/self/fd/5", 5, Carrier::Pipe, nullptr},
      {"/dev/fd/5", 5, Carrier::SocketPair, nullptr},
      {"/proc/self/fd/1", 1, Carrier::SocketPair, nullptr},
      {"", 1, Carrier::Pipe, "/dev/stdout"}, // a link to a descriptor's name
      {"", -1, Carrier::Fifo, nullptr},
      {"", -1, Carrier::ListeningSocket, nullptr},
      {"", -1, Carrier::Terminal, nullptr},
  };
  // The names under /dev that the rows write through are the system's: each must be as it was after
  // every run.
  const char* systemNames[] = {"/dev/stdout", "/dev/stderr", "/dev/fd"};
  std::vector<std::string> systemStates;
  for (const char* name : systemNames)
    systemStates.push_back(SystemFileState(name));
  ASSERT_EQ(systemStates[0], "link to /proc/self/fd/1");
  for (const OutputOption& output : outputOptions) {
    SCOPED_TRACE(output.option);
    // What the output holds when written to a regular file.
    const fs::path reference =
        EmptyFolder(std::string("direct-reference-") + (output.option + 2)) / output.file;
    ASSERT_EQ(RunTsxSkin({Example("vase.json"), output.option, reference.string()}).status, 0);
    const std::string expected = ReadText(reference);
    ASSERT_GT(expected.size(), 2000u);
    for (size_t row = 0; row < std::size(targets); ++row) {
      const DirectTarget& target = targets[row];
      SCOPED_TRACE(std::string(target.path) + " row " + std::to_string(row));
      const fs::path dir = EmptyFolder("direct-" + std::to_string(row) + "-" + (output.option + 2));
      const Outcome outcome = RunTsxSkinInto({Example("vase.json"), output.option}, target, dir);
      EXPECT_EQ(outcome.status, 0) << outcome.stderrText;
      // Standard error carries the output first; what the process's exit may add after it (a sanitizer's
      // summary in a sanitized build) is not the output's.
      const std::string got =
          target.descriptor == 2 ? outcome.stdoutText.substr(0, expected.size()) : outcome.stdoutText;
      EXPECT_EQ(got.size(), expected.size());
      EXPECT_TRUE(got == expected);
      // Nothing was made beside the target: no temporary, no file in place of a pipe or a socket.
      for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        EXPECT_FALSE(entry.is_regular_file()) << entry.path();
      for (size_t i = 0; i < std::size(systemNames); ++i)
        ASSERT_EQ(SystemFileState(systemNames[i]), systemStates[i]) << systemNames[i];
    }
  }
}

TEST(AtomicOutputs, ASignalWhileWritingRemovesTheTemporaryAndEndsTheProgramBySignal) {
  struct Row {
    int signal;
    std::string earlier; // an output written whole before, under a longer name ("" for none)
  };
  const Row rows[] = {{SIGINT, ""}, {SIGTERM, ""}, {SIGTERM, std::string(200, 'l') + ".obj"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.signal) + (row.earlier.empty() ? "" : " after a longer name"));
    const fs::path dir = EmptyFolder("signal");
    const fs::path target = dir / "out.obj";
    WriteText(target, "an earlier run's output\n");
    const pid_t child = fork();
    if (child == 0) {
      if (!row.earlier.empty() &&
          !scenefile::WriteStreamWhole((dir / row.earlier).string(), [](std::ostream& out) {
             out << "whole\n";
           }).Written())
        _exit(10);
      scenefile::WriteStreamWhole(target.string(), [&](std::ostream& out) {
        out << std::string(1 << 20, 'v');
        out.flush();
        ::raise(row.signal); // as if pressed midway
        out << "never written\n";
      });
      _exit(0);
    }
    int raw = 0;
    ::waitpid(child, &raw, 0);
    EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == row.signal) << raw;
    std::vector<std::string> expected{"out.obj"};
    if (!row.earlier.empty())
      expected.insert(expected.begin(), row.earlier);
    EXPECT_EQ(FilesIn(dir), expected);
    EXPECT_EQ(ReadText(target), "an earlier run's output\n");
  }
}
