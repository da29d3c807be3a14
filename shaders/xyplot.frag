#version 440

layout(location = 0) in vec4 v_color;

layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    float xStart;
    float xEnd;
    float valueLow;
    float valueHigh;
    float mode;
};

void main()
{
    fragColor = v_color;
}
