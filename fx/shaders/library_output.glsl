// ---- Output guards for premultiplied colour.

// Straight colour and coverage to premultiplied.
vec4 outPM(vec3 c, float a)
{
    float k = clamp(a, 0.0, 1.0);
    return vec4(clamp(c, 0.0, 1.0) * k, k);
}

// A valid premultiplied colour: NaN or infinity becomes transparent black, and
// no colour channel exceeds alpha, which keeps bright fringes out of the
// host's premultiplied compositing.
vec4 safePM(vec4 c)
{
    if (any(isnan(c)) || any(isinf(c))) return vec4(0.0);
    vec4 k = clamp(c, 0.0, 1.0);
    return vec4(min(k.rgb, vec3(k.a)), k.a);
}

// Premultiplied "over".
vec4 over(vec4 top, vec4 under) { return top + under * (1.0 - top.a); }

// Composites a premultiplied overlay onto straight colour with its alpha; the
// result is divided back to straight colour only where there is coverage, so
// soft overlay edges over transparent areas keep their colour.
void hudOver(inout vec3 col, inout float alpha, vec4 hud)
{
    float na = hud.a + alpha * (1.0 - hud.a);
    if (na > 1e-4) col = (hud.rgb + col * alpha * (1.0 - hud.a)) / na;
    alpha = na;
}
