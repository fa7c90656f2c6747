// RecordedCommand.cpp - the Skin command with its messages kept instead of shown, for the programs that
// run it without a user interface (tsxskin, the library).
#include "skin/SkinCommand.h"

namespace skin {

namespace {

// The message handler is a plain function, so the messages of the command running now go here.
RecordedCommand* Recording = nullptr;

void RecordMessage(const char* text, SkinMessageKind kind) {
  Recording->messages.push_back({kind, text});
}

// Takes the handler away however the command ends.
struct RecordingScope {
  explicit RecordingScope(RecordedCommand& command) {
    Recording = &command;
    SetSkinMessageHandler(&RecordMessage);
  }
  ~RecordingScope() {
    SetSkinMessageHandler(nullptr);
    Recording = nullptr;
  }
  RecordingScope(const RecordingScope&) = delete;
  RecordingScope& operator=(const RecordingScope&) = delete;
};

} // namespace

RecordedCommand RunRecordedCommand(bool ApplyAxesRotation) {
  RecordedCommand command;
  RecordingScope scope(command);
  try {
    BuildSkin(ApplyAxesRotation);
  } catch (const EConvertError& failure) {
    command.conversionFailure = failure.what();
  }
  return command;
}

} // namespace skin
