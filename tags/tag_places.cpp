// SPDX-License-Identifier: GPL-3.0-or-later
#include "tags/tag_places.h"

#include <algorithm>

namespace tags {

// Searches only the first `placeCount` entries, so an unused slot in `places` never matches.
bool FormatTags::Keeps(TagPlace place) const {
  return std::ranges::find(Places(), place) != Places().end();
}

// Indexes the table directly by id. The header's static_assert ensures row i holds id i.
const FormatTags& TagsOf(loops::FormatId id) {
  return kFormatTags[static_cast<std::size_t>(id)];
}

std::string_view TagPlaceName(TagPlace place) {
  switch (place) {
    case TagPlace::Id3:
      return "ID3v2 TBPM";
    case TagPlace::Vorbis:
      return "Vorbis comment BPM";
    case TagPlace::Acid:
      return "acid chunk";
  }
  return {};
}

std::string_view TagPlaceContents(TagPlace place) {
  switch (place) {
    case TagPlace::Id3:
      return "ID3v2 TBPM and TKEY";
    case TagPlace::Vorbis:
      return "Vorbis comment BPM and INITIALKEY";
    case TagPlace::Acid:
      return "acid chunk (tempo, root note)";
  }
  return {};
}

std::string KeyTagText(loops::Key key) {
  return loops::KeyText(key);
}

// Middle C (60) plus the tonic. Tonic 6 gives 66.
int AcidRootNote(loops::Key key) {
  return 60 + key.tonic;
}

}  // namespace tags
