// The vector program's sources and its build. Each shader is made of three
// pieces: a header (GLSL ES 100, the size of the uniform array), the
// anti-aliasing switch and the body.
#include "rt2/render2d/VectorGLProgram.h"

#include "rt2/base/Log.h"
#include "rt2/graphics/GLStateCache.h"

#include <string>

namespace vorel {

namespace {

constexpr const char* shaderHeader = "#version 100\n"
                                     "#define VOREL_GL2 1\n"
                                     "#define UNIFORMARRAY_SIZE 11\n"
                                     "\n";

constexpr const char* vertexShaderBody = R"GLSL(
uniform vec2 viewSize;
uniform int flipY;
attribute vec2 vertex;
attribute vec2 tcoord;
attribute float alpha;
varying vec2 ftcoord;
varying vec2 fpos;
varying float falpha;
void main(void) {
    ftcoord = tcoord;
    falpha = alpha;
    fpos = vertex;
    float y = 2.0 * vertex.y / viewSize.y - 1.0;
    if (flipY > 0)
        y = -y;
    gl_Position = vec4(2.0 * vertex.x / viewSize.x - 1.0, y, 0.0, 1.0);
}
)GLSL";

constexpr const char* fragmentShaderBody = R"GLSL(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform vec4 frag[UNIFORMARRAY_SIZE];
uniform sampler2D tex;
varying vec2 ftcoord;
varying vec2 fpos;
varying float falpha;
#define scissorMat mat3(frag[0].xyz, frag[1].xyz, frag[2].xyz)
#define paintMat mat3(frag[3].xyz, frag[4].xyz, frag[5].xyz)
#define innerCol frag[6]
#define outerCol frag[7]
#define scissorExt frag[8].xy
#define scissorScale frag[8].zw
#define extent frag[9].xy
#define radius frag[9].z
#define feather frag[9].w
#define strokeMult frag[10].x
#define strokeThr frag[10].y
#define texType int(frag[10].z)
#define type int(frag[10].w)

float sdroundrect(vec2 pt, vec2 ext, float rad) {
    vec2 ext2 = ext - vec2(rad, rad);
    vec2 d = abs(pt) - ext2;
    return min(max(d.x, d.y), 0.0) + length(max(d, 0.0)) - rad;
}

float scissorMask(vec2 p) {
    vec2 sc = abs((scissorMat * vec3(p, 1.0)).xy) - scissorExt;
    sc = vec2(0.5, 0.5) - sc * scissorScale;
    return clamp(sc.x, 0.0, 1.0) * clamp(sc.y, 0.0, 1.0);
}

vec4 convertTexel(vec4 color) {
    if (texType == 1)
        color = vec4(color.xyz * color.w, color.w);
    if (texType == 2)
        color = vec4(color.x);
    return color;
}

void main(void) {
    vec4 result;
    float scissor = scissorMask(fpos);
#ifdef EDGE_AA
    float strokeAlpha = min(1.0, (1.0 - abs(ftcoord.x * 2.0 - 1.0)) * strokeMult) * min(1.0, ftcoord.y);
    if (strokeAlpha < strokeThr)
        discard;
#else
    float strokeAlpha = 1.0;
#endif
    if (type == 7) {
        result = texture2D(tex, ftcoord) * falpha;
    } else if (type == 0) {
        vec2 pt = (paintMat * vec3(fpos, 1.0)).xy;
        float d = clamp((sdroundrect(pt, extent, radius) + feather * 0.5) / feather, 0.0, 1.0);
        result = mix(innerCol, outerCol, d) * strokeAlpha * scissor;
    } else if (type == 1) {
        vec2 pt = (paintMat * vec3(fpos, 1.0)).xy / extent;
        result = convertTexel(texture2D(tex, pt)) * innerCol * strokeAlpha * scissor;
    } else if (type == 2) {
        result = vec4(1.0, 1.0, 1.0, 1.0);
    } else if (type == 3) {
        result = convertTexel(texture2D(tex, ftcoord)) * scissor * innerCol;
    } else if (type == 4) {
        vec2 pt = (paintMat * vec3(fpos, 1.0)).xy;
        float d = clamp((sdroundrect(pt, extent, radius) + feather * 0.5) / feather, 0.0, 1.0);
        result = convertTexel(texture2D(tex, vec2(d, d))) * innerCol * strokeAlpha * scissor;
    } else if (type == 5) {
        result = texture2D(tex, ftcoord) * innerCol.a * scissor;
    } else {
        result = texture2D(tex, ftcoord) * innerCol.a;
    }
    gl_FragColor = result;
}
)GLSL";

GLShader compile(GLenum type, const char* kind, bool edgeAntiAlias, const char* body)
{
    const char* pieces[3] = { shaderHeader, edgeAntiAlias ? "#define EDGE_AA 1\n" : "", body };
    GLShader shader(glCreateShader(type));
    glShaderSource(shader.get(), 3, pieces, nullptr);
    glCompileShader(shader.get());
    GLint status = 0;
    glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        log(LogLevel::Error, "Shader %s/%s error:\n%s\n", "shader", kind,
            GLStateCache::getShaderInfoLog(shader.get()).c_str());
        return {};
    }
    return shader;
}

} // namespace

bool VectorGLProgram::create(bool edgeAntiAlias)
{
    m_vertexShader = compile(GL_VERTEX_SHADER, "vert", edgeAntiAlias, vertexShaderBody);
    m_fragmentShader = compile(GL_FRAGMENT_SHADER, "frag", edgeAntiAlias, fragmentShaderBody);
    if (!m_vertexShader || !m_fragmentShader)
        return false;
    m_program = GLProgram(glCreateProgram());
    glAttachShader(m_program.get(), m_vertexShader.get());
    glAttachShader(m_program.get(), m_fragmentShader.get());
    glBindAttribLocation(m_program.get(), 0, "vertex");
    glBindAttribLocation(m_program.get(), 1, "tcoord");
    glBindAttribLocation(m_program.get(), alphaAttribute, "alpha");
    glLinkProgram(m_program.get());
    GLint status = 0;
    glGetProgramiv(m_program.get(), GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        log(LogLevel::Error, "Program %s error:\n%s\n", "shader",
            GLStateCache::getProgramInfoLog(m_program.get()).c_str());
        m_program.reset();
        return false;
    }
    m_viewSize = glGetUniformLocation(m_program.get(), "viewSize");
    m_texture = glGetUniformLocation(m_program.get(), "tex");
    m_flipY = glGetUniformLocation(m_program.get(), "flipY");
    m_frag = glGetUniformLocation(m_program.get(), "frag");
    return true;
}

} // namespace vorel
