// ---- Common shader library: the framework's per-frame inputs.
// Samplers of services that are off stay unbound and read as constants; every
// accessor clamps its position to the picture so no read wraps or bleeds.
uniform vec2 maxUV;
uniform sampler2D maskField;
uniform vec2 fieldTexel;
uniform float beatClock;
// One pixel of `resolution` measured in output pixels: (1, 1) when the effect
// draws at the host's size, (2, 2) at half size. Read it through
// renderPixelSize(), which also covers programs that never set it.
uniform vec2 renderPixel;
uniform sampler2D motionField;
uniform sampler2D physField;
uniform sampler2D stateTex;
uniform vec2 stateTexel;
uniform float stateDt;
uniform int stateIter;
uniform sampler2D echoTex0;
uniform sampler2D echoTex1;
uniform sampler2D echoTex2;
uniform sampler2D echoTex3;
uniform vec4 echoAge;
uniform int echoCount;
uniform sampler2D preTex;
uniform vec2 preTexel;

vec4 motionAt(vec2 p) { return texture(motionField, clamp(p, 0.0, 1.0)); }

// Body velocity in uv per second.
vec2 bodyVel(vec2 p) { return texture(physField, clamp(p, 0.0, 1.0)).rg; }

// Inertial spring displacement in uv.
vec2 inertiaD(vec2 p) { return texture(physField, clamp(p, 0.0, 1.0)).ba; }

// Past input frames, newest first; anything past the third reads the oldest.
vec4 echoAt(int i, vec2 p)
{
    vec2 q = clamp(p, 0.0, 1.0);
    if (i == 0) return texture(echoTex0, q);
    if (i == 1) return texture(echoTex1, q);
    if (i == 2) return texture(echoTex2, q);
    return texture(echoTex3, q);
}

vec4 stateAt(vec2 p) { return texture(stateTex, clamp(p, 0.0, 1.0)); }

// The texel under p, unfiltered. The size is floored at one texel so that an
// unbound sampler (size 0) still gives a valid clamp range.
vec4 stateCell(vec2 p)
{
    vec2 s = max(vec2(textureSize(stateTex, 0)), vec2(1.0));
    return texelFetch(stateTex, ivec2(clamp(floor(p * s), vec2(0.0), s - 1.0)), 0);
}

vec4 preAt(vec2 p) { return texture(preTex, clamp(p, 0.0, 1.0)); }

// Per-cell data of the pre pass: every texel of a cell holds the same values.
vec4 preCell(vec2 p)
{
    vec2 s = max(vec2(textureSize(preTex, 0)), vec2(1.0));
    return texelFetch(preTex, ivec2(clamp(floor(p * s), vec2(0.0), s - 1.0)), 0);
}
