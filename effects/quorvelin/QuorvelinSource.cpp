/*
 * Returns the Quorvelin GLSL text, held in the included header as quorvelinglsl::quorvelin.
 */
#include "effects/quorvelin/QuorvelinSource.h"

#include "kyvi_quorvelin_source_glsl.h"

namespace quorvelin {

std::string_view EffectSource() { return quorvelinglsl::quorvelin; }

}  // namespace quorvelin
