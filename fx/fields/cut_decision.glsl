#version 410 core
// The cut detector's decision and the frame's restart state, in one texel,
// from every cell's evidence. A cut: the picture changed across most of the
// frame (less than half of it is as it was), enough of the frame votes to
// say anything, and of the cells that vote at least half find their
// structure gone. The state counts the frames the temporal passes still
// have to warm up (see temporal_restart.glsl): 2 at a cut or when the
// detector starts afresh, else one less than the previous frame's, down
// to 0.
//   r: that count; g: the share of voting cells whose structure is gone;
//   b: the share of cells that vote; a: the share of cells as they were.
out vec4 fragColor;
uniform sampler2D evidenceTex;
uniform sampler2D stateTex;  // the previous frame's state
uniform float restart;       // 1: restart whatever the picture does

const float kCutShare = 0.5;
const float kLeastVoting = 0.05;
const float kMostUnchanged = 0.5;

void main()
{
    ivec2 size = textureSize(evidenceTex, 0);
    float votes = 0.0;
    float gone = 0.0;
    float unchanged = 0.0;
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            vec3 e = texelFetch(evidenceTex, ivec2(x, y), 0).rgb;
            votes += e.r;
            gone += e.g;
            unchanged += e.b;
        }
    }
    float cells = float(size.x * size.y);
    float share = gone / max(votes, 1.0);
    bool cut = unchanged < kMostUnchanged * cells && votes >= kLeastVoting * cells && share >= kCutShare;
    float before = texelFetch(stateTex, ivec2(0, 0), 0).r;
    float count = restart > 0.5 || cut ? 2.0 : clamp(before - 1.0, 0.0, 2.0);
    fragColor = vec4(count, share, votes / cells, unchanged / cells);
}
