#version 410 core
// Copies the picture part of the current input into a target of any size.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform vec2 maxUV;

void main()
{
    fragColor = texture(inputTexture, uv * maxUV);
}
