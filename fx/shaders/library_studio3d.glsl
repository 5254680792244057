// needs: library_inputs.glsl library_luma.glsl library_noise.glsl library_image.glsl library_output.glsl
// ---- Studio 3D: lighting the flat output as a rounded object, from the mask
// field. View space: x right, y up, z towards the viewer. A normal is built
// from a height gradient as normalize(-gradient * gain, 1).

// The mask field at uv and its slopes across four field texels, which the
// normals are built from: gB of the blurs (the large one mostly), gL of the
// luma relief (on the person only), gM of the crisp mask.
struct FieldSlopes { vec4 F; vec2 gB; vec2 gL; vec2 gM; };
FieldSlopes fieldSlopes(vec2 uv)
{
    vec2 e = fieldTexel * 2.0;
    vec4 F = field(uv);
    vec4 fx1 = field(uv + vec2(e.x, 0.0));
    vec4 fx0 = field(uv - vec2(e.x, 0.0));
    vec4 fy1 = field(uv + vec2(0.0, e.y));
    vec4 fy0 = field(uv - vec2(0.0, e.y));
    vec2 gB = vec2(0.65 * fx1.b + 0.35 * fx1.g - 0.65 * fx0.b - 0.35 * fx0.g,
                   0.65 * fy1.b + 0.35 * fy1.g - 0.65 * fy0.b - 0.35 * fy0.g);
    vec2 gL = vec2(fx1.a - fx0.a, fy1.a - fy0.a) * (F.r >= 0.2 ? 1.0 : 0.0);
    vec2 gM = vec2(fx1.r - fx0.r, fy1.r - fy0.r);
    return FieldSlopes(F, gB, gL, gM);
}

// Lights a straight colour as a volume: the soft and wide mask blurs form an
// inflated body, the picture's luma adds fine relief on the person, and the
// crisp silhouette lights the rim. Normalised so a flat surface keeps its
// colour exactly.
vec3 vol3D(vec3 col, vec2 uv, float amt)
{
    if (amt <= 0.001) return col;
    FieldSlopes s = fieldSlopes(uv);
    vec4 F = s.F;
    vec3 N = normalize(vec3(-(s.gB * 7.0 + s.gM * 1.2 + s.gL * 1.8), 1.0));

    vec3 Ld = normalize(vec3(-0.45, 0.55, 0.7));
    vec3 H = normalize(Ld + vec3(0.0, 0.0, 1.0));
    // What a flat surface (N = view axis) receives; dividing it out keeps
    // flat areas unchanged.
    float flatD = 0.3 + 1.0 * Ld.z;
    float flatS = pow(H.z, 40.0);
    float dif = (0.3 + 1.0 * clamp(dot(N, Ld), 0.0, 1.0)) / flatD;
    float rim = pow(1.0 - clamp(N.z, 0.0, 1.0), 1.6);
    float spc = max(pow(clamp(dot(N, H), 0.0, 1.0), 40.0) - flatS, 0.0);
    float ao = F.b > 0.98 ? 1.0 : smoothstep(0.0, 0.6, F.b) * 0.45 + 0.55;
    vec3 lit = col * dif * ao + (col * 0.6 + 0.4) * rim * 0.7 + spc * 0.55;
    // The lighting fades out away from the person.
    return mix(col, lit, amt * smoothstep(0.02, 0.25, F.r + F.g * 0.5));
}

vec4 vol3DPM(vec4 pm, vec2 uv, float amt)
{
    vec3 c = pm.a > 1e-4 ? pm.rgb / pm.a : vec3(0.0);
    return vec4(vol3D(c, uv, amt) * pm.a, pm.a);
}

// A glossy tube along the contour where the wide mask equals a centre level;
// a larger inset moves it inwards, lumpy lets slow noise swell and shift it.
// Premultiplied.
vec4 rimTube3(vec2 uv, float width, vec3 c0, vec3 c1, vec3 hi, float gloss, float inset, float lumpy)
{
    if (width <= 0.001) return vec4(0.0);
    float hw = 0.05 + 0.14 * width;
    float cb = 0.5 + inset * 0.2;
    vec2 pp = uv * vec2(resolution.x / max(resolution.y, 1.0), 1.0);
    float nz = (fbm2(pp * 7.0 + vec2(0.0, time * 0.1)) - 0.5) * lumpy * 1.2;
    float b = field(uv).b;
    float w = 1.0 - abs(b - cb) / hw + nz;
    // Most fragments are outside the tube: leave before the slope taps.
    if (w <= 0.0) return vec4(0.0);

    vec2 e = fieldTexel * 1.5;
    float wx = abs(field(uv + vec2(e.x, 0.0)).b - cb) - abs(field(uv - vec2(e.x, 0.0)).b - cb);
    float wy = abs(field(uv + vec2(0.0, e.y)).b - cb) - abs(field(uv - vec2(0.0, e.y)).b - cb);
    // A round cross-section; the floor on the profile keeps the slope finite
    // at the tube's edges.
    float prof = sqrt(clamp(w, 0.0, 1.0));
    vec3 N = normalize(vec3(vec2(wx, wy) / hw * 5.0 / max(prof, 0.2) + vec2(nz, nz) * 0.6, 1.0));

    vec3 Ld = normalize(vec3(-0.4, 0.6, 0.7));
    float df = max(dot(N, Ld), 0.0);
    float sp = pow(max(dot(reflect(-Ld, N), vec3(0.0, 0.0, 1.0)), 0.0), 20.0 + 60.0 * gloss);
    float fr = (1.0 - N.z) * (1.0 - N.z);
    vec3 col = mix(c0, c1, df) * (0.45 + 0.7 * df) + hi * sp * (0.4 + gloss) + c1 * fr * 0.35;
    float al = smoothstep(0.0, 0.15, w);
    return vec4(col * al, al);
}

// The framework's studio-3D finish of a premultiplied effect output: dome
// geometry plus relief, a key light that swings with the body's motion, fill
// and wrapped rim light, a clear-coat highlight, a filmic tone map, an edge
// tube of the effect's own colour, and a drop plus contact shadow.
vec4 make3DPM(vec4 fx, vec2 uv, float relief, float edge, float shadow)
{
    FieldSlopes s = fieldSlopes(uv);
    vec4 F = s.F;
    vec3 N = normalize(vec3(-(s.gB * 7.5 + s.gL * 2.2) * relief, 1.0));

    // The effect's straight colour and its hue at full value.
    vec3 c = fx.a > 1e-4 ? fx.rgb / fx.a : vec3(0.0);
    float cm = max(c.r, max(c.g, c.b));
    vec3 hueC = cm > 1e-3 ? c / cm : vec3(1.0);

    // Warm key light that swings against the body's motion, so reflections
    // slide as on a turning object; cool back light and soft fill.
    vec2 bv = bodyVel(uv) * 1.6;
    vec3 Lk = normalize(vec3(-0.45 - bv.x * 0.5, 0.62 - bv.y * 0.5, 0.62));
    vec3 Lr = normalize(vec3(0.75, 0.25, -0.35));
    vec3 Lf = normalize(vec3(0.5, -0.3, 0.8));
    vec3 V = vec3(0.0, 0.0, 1.0);

    float dk = max(dot(N, Lk), 0.0);
    float df = max(dot(N, Lf), 0.0);
    float wrapR = clamp((dot(N, Lr) + 0.55) / 1.55, 0.0, 1.0);
    float fres = pow(1.0 - max(N.z, 0.0), 2.5);
    vec3 Hk = normalize(Lk + V);
    float coat = pow(max(dot(N, Hk), 0.0), 110.0);
    float broad = pow(max(dot(N, Hk), 0.0), 14.0);
    float ao = mix(0.55, 1.0, smoothstep(0.45, 0.92, F.b));

    vec3 lit = c * (vec3(1.0, 0.96, 0.9) * dk * 1.0 + vec3(0.75, 0.85, 1.0) * df * 0.28 + 0.4) * ao
             + vec3(1.0, 0.97, 0.92) * (coat * 0.95 + broad * 0.18)
             + mix(vec3(0.65, 0.8, 1.0), hueC, 0.65) * fres * wrapR * 0.9;
    // Filmic tone map (nothing clips), then 18 % more colour so the effect's
    // colours stay vivid.
    lit = 1.0 - exp(-lit * 1.7);
    float y = luma(lit);
    lit = y + (lit - y) * 1.18;
    vec4 r = vec4(mix(c, lit, clamp(relief * 1.1, 0.0, 1.0)) * fx.a, fx.a);

    // Edge tube tinted by the effect's colour, or where the effect is thin by
    // the input a little further inside the person.
    vec2 g = fieldGrad(uv, 2);
    vec2 inw = length(g) > 1e-3 ? normalize(g) * 0.015 : vec2(0.0);
    vec4 s4 = srcPM(uv + inw);
    vec3 tint = fx.a > 0.25 ? c : (s4.a > 1e-3 ? s4.rgb / s4.a : vec3(0.6));
    vec4 rim = rimTube3(uv, edge, tint * 0.3, tint * 1.15 + 0.05, vec3(1.0), 0.9, 0.35, 0.55);
    vec4 res = over(rim, r);

    // The mask is read up and to the left, so the shadow falls down and to the
    // right: a soft drop shadow plus a tight contact shadow, only where the
    // figure and its edge do not cover.
    float sh = smoothstep(0.05, 0.55, field(uv + vec2(-0.02, 0.032)).b) * 0.55
             + smoothstep(0.3, 0.6, field(uv + vec2(-0.004, 0.006)).b) * 0.35;
    return over(res, vec4(0.0, 0.0, 0.0, clamp(sh * shadow, 0.0, 0.9) * (1.0 - res.a)));
}
