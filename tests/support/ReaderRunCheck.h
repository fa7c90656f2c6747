// ReaderRunCheck.h - arbitrary bytes through everything tsxskin does with an input file: read as a
// scene file or as OBJ sections, audited (text and JSON), skinned, reported (JSON) and written as OBJ,
// all in memory, with the promises each step keeps checked.
#ifndef VELDAMO_READER_RUN_CHECK_H
#define VELDAMO_READER_RUN_CHECK_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace readerfuzz {

enum class InputFormat { SceneFile, ObjSections };

// The name the input goes by in messages: "fuzz.json" or "fuzz.obj".
const char* InputName(InputFormat format);
// "scene-file" or "obj-sections", as the regression folders and the replay tool name the formats.
const char* FormatName(InputFormat format);
std::optional<InputFormat> FormatNamed(std::string_view name);

struct ReaderReport {
  bool refused = false;              // the reader refused the bytes
  std::string refusal;               // its message
  int skinsMade = 0;                 // of the two commands, without and with "Apply Rotation of Axes"
  std::vector<std::string> problems; // every broken promise, empty when all hold
};

// Reads `bytes` as tsxskin reads an input file of `format`. A refused file must come with one short
// message that starts with the file's name and holds no control byte; nothing else may leave the reader.
// A read file is then taken through the audit and the Skin command, once without and once with
// "Apply Rotation of Axes", as tsxskin --audit --audit-json --report --obj does:
// - the audit and the command leave no block outstanding and cause no host fault;
// - the audit's text, its JSON, the report's JSON and the skin's OBJ can all be written;
// - the audit foretells the command: the same error code, message, conversion failure, ring vertex
//   count and (for a skin) the same ring starts.
// With `drawPicture` each run also lays out and draws the picture (tsxskin --png) into a file of the
// system's temporary folder, which must be written; it is removed at once.
ReaderReport CheckReaderRun(InputFormat format, std::string_view bytes, bool drawPicture = false);

} // namespace readerfuzz

#endif
