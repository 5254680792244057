#version 410 core
// needs: library_luma.glsl
// Reduces the current input to the field grid: coverage of the subject (r)
// and luma times alpha (a), each the mean of four taps inside the cell. The
// coverage goes to g and b too: where everything counts it is 1 everywhere,
// its blurs are 1 as well and the blur passes are left out; otherwise they
// overwrite g and b.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float maskMode;
uniform float lumaKey;

void main()
{
    vec2 o = fieldTexel * 0.25;
    vec2 lastCentre = maxUV - 0.5 / vec2(textureSize(inputTexture, 0));
    int mode = int(maskMode + 0.5);
    float m = 0.0;
    float l = 0.0;
    for (int k = 0; k < 4; ++k) {
        vec2 offset = vec2((k == 0 || k == 2) ? -o.x : o.x, k < 2 ? -o.y : o.y);
        // Taps never leave the picture inside a larger allocated texture:
        // past the last texel centre linear filtering would blend in the
        // allocation's padding.
        vec4 q = texture(inputTexture, min(clamp(uv + offset, 0.0, 1.0) * maxUV, lastCentre));
        vec3 s = q.a > 1e-4 ? q.rgb / q.a : vec3(0.0);
        float y = luma(s);
        float mm = q.a;
        if (mode == 1) {
            mm = smoothstep(lumaKey - 0.04, lumaKey + 0.04, y) * step(1e-4, q.a);
        }
        if (mode == 2) {
            mm = 1.0;
        }
        m += mm;
        l += y * q.a;
    }
    fragColor = vec4(vec3(m * 0.25), l * 0.25);
}
