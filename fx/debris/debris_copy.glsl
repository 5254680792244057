#version 410 core
// The effect's picture as the debris frame's output where no piece can
// reach: what the render would draw there, made valid premultiplied colour.
// Both place a pixel by its window position, so a pixel reads the same spot
// whichever draws it.
out vec4 fragColor;
uniform sampler2D fxTex;
uniform vec2 origin;
uniform vec2 outSize;

void main()
{
    vec4 f = texture(fxTex, (gl_FragCoord.xy - origin) / outSize);
    float a = clamp(f.a, 0.0, 1.0);
    fragColor = vec4(clamp(f.rgb, vec3(0.0), vec3(a)), a);
}
