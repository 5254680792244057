/*
 * Keeps a fixed table of one-line meanings and units for the parameters of one plugin, and looks
 * entries up by plugin id and exact parameter name. The table is built at compile time from string
 * literals, so FindParameterNote hands out pointers into it that stay valid for the whole program,
 * and nothing is allocated or changed at run time.
 */
#include "host/ParameterNotes.h"

namespace ffglhost {
namespace {

// Names must equal the plugin's own parameter names byte for byte, underscores and case included;
// an entry whose name no longer matches is simply never found.
constexpr ParameterNote kQuorvelin[] = {
    {"Lines", "how many horizontal lines stack up over the frame height", "lines"},
    {"Height", "how far a line rises over bright picture; 1 lifts it 15 % of the frame height", "x 15 % of height"},
    {"Line", "line thickness, from about 1 pixel (0) to about 2.5 pixels (1)", ""},
    {"Hue", "colour of the lines around the colour wheel; 0 and 1 are both red", "turns"},
    {"Saturation", "colourfulness of the lines; 0 draws white lines", ""},
    {"Volume_3D", "lights the lines as a raised relief", ""},
    {"Mix", "blend between the input (0) and the effect (1), alpha included", ""},
    {"Motion_Mode", "Motion: show the effect only where the picture moves", ""},
    {"Motion", "how fully moving areas reveal the effect in Motion mode", ""},
    {"Motion_Sens", "how little movement counts as motion; higher reacts to smaller changes", ""},
    {"Motion_Decay", "how long a revealed area stays after the movement stops; higher lingers longer", "per frame"},
    {"Studio_3D", "studio lighting over the result, as a relief lit from the body's movement", ""},
    {"Debris", "how many particles break off the moving body", ""},
    {"Collide", "how strongly particles bounce off the body and the frame sides", ""},
    {"Ground", "how strongly particles land on a floor at the bottom of the frame", ""},
    {"Material", "what the particles are made of (Auto: this effect's own choice, Light)", ""},
    {"Edge_Smooth", "steadies flickering key edges over time", ""},
    {"Inertia", "how much the effect lags behind and overshoots the body's movement; 1 is natural", "x"},
    {"Scope", "Full Frame: everywhere; Person: only on the keyed or luma-keyed body", ""},
    {"Mask_Source", "where the body comes from: the input's alpha, or a key on brightness", ""},
    {"Luma_Key", "brightness above which a pixel counts as body when Mask Source is Luma Key", "luma"},
    {"Render_Scale", "renders the effect smaller and scales it up: Auto caps it at a 4K UHD area", ""},
};

}  // namespace

// Any other plugin id returns null without a search; within the table the first entry whose name
// compares equal wins, so "lines" or "Volume 3D" find nothing.
const ParameterNote* FindParameterNote(std::string_view pluginId, std::string_view parameterName) {
  if (pluginId != "KV7Q") return nullptr;
  for (const ParameterNote& note : kQuorvelin)
    if (note.name == parameterName) return &note;
  return nullptr;
}

}  // namespace ffglhost
