// SkinBuildEntries.cpp - the table of this build's entries, for the dispatcher.
#include "skin/SkinBuilds.h"

namespace skin {

VELDAMO_SKIN_BUILD_NAMESPACE

const SkinBuildEntries ThisBuild = {
    BuildSkin,          QuantizeFloatChecked, CommandState,       CapturedSectionAt,
    SectionTablesEmpty, MapRingStarts,        SectionRecordBytes, TurnAgainstAxes,
};

VELDAMO_SKIN_BUILD_NAMESPACE_END

} // namespace skin
