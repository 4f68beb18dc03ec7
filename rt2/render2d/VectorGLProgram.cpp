// The vector programs' sources and their build. Each shader is made of three
// pieces: a header (GLSL ES 100, the size of the uniform array), the defines
// of the anti-aliasing switch and of the variant, and the body.
#include "rt2/render2d/VectorGLProgram.h"

#include "platform/eagl/GLProgramBuild.h"
#include "rt2/base/Log.h"
#include "rt2/graphics/GLStateCache.h"
#include "rt2/render2d/PathCache.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace vorel {

namespace {

// Picks a GL program for each draw from the draw's uniform block and builds it from GLSL text when
// it is first wanted. programFor() reads a variant from the block, turns it into a slot number and
// returns that slot's program, compiling and linking it if the slot is still empty. The defines
// written for the variant decide which shader branches exist, while the general program in slot 0
// keeps them all and branches on a uniform. Slot 0 is filled by VectorGLPrograms::create(), which
// has to succeed first, because a variant that fails to build falls back to it.
constexpr const char* shaderHeader = "#version 100\n"
                                     "#define VOREL_GL2 1\n"
                                     "#define UNIFORMARRAY_SIZE 11\n"
                                     "\n";

// With a viewSize of 200 by 100, x = 50 becomes 2 * 50 / 200 - 1 = -0.5, and y = 0 becomes -1, the
// bottom of clip space, or 1 when flipY is set. The unscaled position also goes on as fpos, since
// the scissor and paint matrices work from it.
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

// The highest element read is frag[10], so the array needs the 11 vectors the header defines. The
// fade across a stroke is 1 - |2u - 1|: 1 at u = 0.5 and 0 at u = 0 or 1, then scaled by
// strokeMult and capped at 1. Fragments below strokeThr are discarded, which leaves the stencil as
// well as the colour untouched. The #extension line may only be preceded by preprocessor lines, so
// nothing but defines can go before this body.
constexpr const char* fragmentShaderBody = R"GLSL(
#ifdef ELLIPSES
#extension GL_OES_standard_derivatives : enable
#endif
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

#ifdef ELLIPSES
// An ellipse quad's fragment at unit-circle point q, which moves by qdx and
// qdy a pixel: its distance to the ellipse in pixels, |q| - 1 over the
// gradient of |q| (exact for circles, first order for ellipses), then the
// fringe's ramp, from 1 half a pixel inside to 0 half a pixel outside.
float ellipseCoverage(vec2 q, vec2 qdx, vec2 qdy) {
    float rho = length(q);
    float gradient = length(vec2(dot(qdx, q), dot(qdy, q))) / max(rho, 1e-6);
    float distance = (rho - 1.0) / max(gradient, 1e-20);
    return clamp(0.5 - distance, 0.0, 1.0);
}
#endif

vec4 convertTexel(vec4 color) {
    if (texType == 1)
        color = vec4(color.xyz * color.w, color.w);
    if (texType == 2)
        color = vec4(color.x);
    return color;
}

vec4 fillGradient(float strokeAlpha, float scissor) {
    vec2 pt = (paintMat * vec3(fpos, 1.0)).xy;
    float d = clamp((sdroundrect(pt, extent, radius) + feather * 0.5) / feather, 0.0, 1.0);
    return mix(innerCol, outerCol, d) * strokeAlpha * scissor;
}

vec4 fillImage(float strokeAlpha, float scissor) {
    vec2 pt = (paintMat * vec3(fpos, 1.0)).xy / extent;
    return convertTexel(texture2D(tex, pt)) * innerCol * strokeAlpha * scissor;
}

vec4 gradientStops(float strokeAlpha, float scissor) {
    vec2 pt = (paintMat * vec3(fpos, 1.0)).xy;
    float d = clamp((sdroundrect(pt, extent, radius) + feather * 0.5) / feather, 0.0, 1.0);
    return convertTexel(texture2D(tex, vec2(d, d))) * innerCol * strokeAlpha * scissor;
}

void main(void) {
#if defined(SCISSOR) || PAINT_TYPE < 0
    float scissor = scissorMask(fpos);
#else
    float scissor = 1.0;
#endif
#if defined(EDGE_AA) && (PAINT_TYPE < 0 || PAINT_TYPE == 0 || PAINT_TYPE == 1 || PAINT_TYPE == 4)
    float strokeAlpha = min(1.0, (1.0 - abs(ftcoord.x * 2.0 - 1.0)) * strokeMult) * min(1.0, ftcoord.y);
#ifdef ELLIPSES
    // Derivatives take the four fragments of a block together: outside the
    // branch. Fans and fringes have u in [0, 1], ellipse quads 2 and more.
    vec2 q = ftcoord - ELLIPSE_OFFSET;
    vec2 qdx = dFdx(q);
    vec2 qdy = dFdy(q);
    if (ftcoord.x > 1.5)
        strokeAlpha = ellipseCoverage(q, qdx, qdy);
#endif
    if (strokeAlpha < strokeThr)
        discard;
#else
    float strokeAlpha = 1.0;
#endif
#if PAINT_TYPE < 0
    vec4 result;
    if (type == 7) {
        result = texture2D(tex, ftcoord) * falpha;
    } else if (type == 0) {
        result = fillGradient(strokeAlpha, scissor);
    } else if (type == 1) {
        result = fillImage(strokeAlpha, scissor);
    } else if (type == 2) {
        result = vec4(1.0, 1.0, 1.0, 1.0);
    } else if (type == 3) {
        result = convertTexel(texture2D(tex, ftcoord)) * scissor * innerCol;
    } else if (type == 4) {
        result = gradientStops(strokeAlpha, scissor);
    } else if (type == 5) {
        result = texture2D(tex, ftcoord) * innerCol.a * scissor;
    } else {
        result = texture2D(tex, ftcoord) * innerCol.a;
    }
    gl_FragColor = result;
#elif PAINT_TYPE == 7
    gl_FragColor = texture2D(tex, ftcoord) * falpha;
#elif PAINT_TYPE == 0 && defined(SOLID)
    gl_FragColor = innerCol * strokeAlpha * scissor;
#elif PAINT_TYPE == 0
    gl_FragColor = fillGradient(strokeAlpha, scissor);
#elif PAINT_TYPE == 1
    gl_FragColor = fillImage(strokeAlpha, scissor);
#elif PAINT_TYPE == 2
    gl_FragColor = vec4(1.0, 1.0, 1.0, 1.0);
#elif PAINT_TYPE == 3
    gl_FragColor = convertTexel(texture2D(tex, ftcoord)) * scissor * innerCol;
#elif PAINT_TYPE == 4
    gl_FragColor = gradientStops(strokeAlpha, scissor);
#elif PAINT_TYPE == 5
    gl_FragColor = texture2D(tex, ftcoord) * innerCol.a * scissor;
#else
    gl_FragColor = texture2D(tex, ftcoord) * innerCol.a;
#endif
}
)GLSL";

// The defines of a variant, after the header.
std::string variantDefines(bool edgeAntiAlias, const VectorProgramVariant& variant)
{
    // The general program's type is -1: it reads the type from its uniforms.
    std::string defines = edgeAntiAlias ? "#define EDGE_AA 1\n" : "";
    // The -1 satisfies every PAINT_TYPE < 0 test in the fragment shader, which turns on the
    // scissor mask, the edge fade and the run-time chain on the type.
    defines += "#define PAINT_TYPE " + std::to_string(variant.general ? -1 : int32_t(variant.type)) + "\n";
    // This comes before the general program's early return because that program needs the ellipse
    // code too.
    if (variant.ellipses)
        defines += "#define ELLIPSES 1\n#define ELLIPSE_OFFSET " + std::to_string(ellipseCoordinateOffset) + "\n";
    // SCISSOR and SOLID would change nothing here: the general program computes the mask anyway,
    // and SOLID is tested only where PAINT_TYPE is 0.
    if (variant.general)
        return defines;
    if (variant.scissor)
        defines += "#define SCISSOR 1\n";
    if (variant.solid)
        defines += "#define SOLID 1\n";
    return defines;
}

// The shader of `type` from the three pieces, or an empty one with the
// driver's log logged.
GLShader compile(GLenum type, const char* kind, const std::string& defines, const char* body)
{
    // The header has to stay first, as GLSL accepts #version only at the start of the source.
    const std::string_view pieces[] = { shaderHeader, defines, body };
    Result<GLShader> shader = compileGLShader(type, pieces);
    if (!shader) {
        log(LogLevel::Error, "Shader %s/%s error:\n%s\n", "shader", kind, shader.status().message().c_str());
        return {};
    }
    return std::move(*shader);
}

} // namespace

VectorProgramVariant VectorProgramVariant::of(const FragUniforms& block, bool ellipses)
{
    VectorProgramVariant variant;
    // Value 43 is frag[10].w (10 * 4 + 3), the same number the general shader reads as its type.
    // The clamp keeps index() inside the program table whatever the block holds.
    const int32_t type = std::clamp(int32_t(block.values[43]), 0, 7);
    variant.type = VectorShaderType(type);
    variant.scissor = block.hasScissor();
    // One colour matters only to the gradient type, so other types leave this false and do not
    // build a second, identical program.
    variant.solid = variant.type == VectorShaderType::FillGradient && block.isSolidColor();
    variant.ellipses = ellipses;
    return variant;
}

int VectorProgramVariant::index() const
{
    if (general)
        return 0;
    // A mixed-radix number with the type as its highest digit. An image-free example: type 3 with
    // only the scissor gives 1 + ((3 * 2 + 1) * 2 + 0) * 2 + 0 = 29. The largest, type 7 with all
    // three flags, gives 64, the last of the 65 slots.
    return 1 + ((int32_t(type) * 2 + (scissor ? 1 : 0)) * 2 + (solid ? 1 : 0)) * 2 + (ellipses ? 1 : 0);
}

bool VectorGLProgram::create(bool edgeAntiAlias, const VectorProgramVariant& variant)
{
    const std::string defines = variantDefines(edgeAntiAlias, variant);
    m_vertexShader = compile(GL_VERTEX_SHADER, "vert", defines, vertexShaderBody);
    m_fragmentShader = compile(GL_FRAGMENT_SHADER, "frag", defines, fragmentShaderBody);
    // Both compiles have already run, so errors in both shaders are logged in one attempt.
    if (!m_vertexShader || !m_fragmentShader)
        return false;
    // The indices are the same for every variant, so one vertex attribute layout fits whichever
    // program is chosen.
    const GLAttributeBinding attributes[] = { { 0, "vertex" }, { 1, "tcoord" }, { alphaAttribute, "alpha" } };
    Result<GLProgram> program = linkGLProgram(m_vertexShader, m_fragmentShader, attributes);
    if (!program) {
        log(LogLevel::Error, "Program %s error:\n%s\n", "shader", program.status().message().c_str());
        m_program.reset();
        return false;
    }
    m_program = std::move(*program);
    // A location is -1 when the linked shader does not use the uniform, as can happen to frag in a
    // type that reads none of it. GL ignores uniform calls on location -1.
    m_viewSize = glGetUniformLocation(m_program.get(), "viewSize");
    m_flipY = glGetUniformLocation(m_program.get(), "flipY");
    m_frag = glGetUniformLocation(m_program.get(), "frag");
    // Every variant samples unit 0, whether or not it samples at all.
    const GLint texture = glGetUniformLocation(m_program.get(), "tex");
    if (texture >= 0) {
        // glUniform1i writes to the current program, so this one has to be bound first. Afterwards
        // program 0 is current, so a draw must bind its program after programFor() returns, not
        // before.
        GLStateCache::useProgram(m_program.get());
        glUniform1i(texture, 0);
        GLStateCache::useProgram(0);
    }
    return true;
}

void VectorGLProgram::setView(const float viewSize[2], bool flipY)
{
    // GL keeps uniform values per program, hence the remembered values are per program too. This
    // program must be current, or the upload goes to another one while the values here are
    // recorded as set.
    if (viewSize[0] != m_setViewSize[0] || viewSize[1] != m_setViewSize[1]) {
        glUniform2fv(m_viewSize, 1, viewSize);
        m_setViewSize[0] = viewSize[0];
        m_setViewSize[1] = viewSize[1];
    }
    // The initial -1 matches neither 0 nor 1, so the first call uploads the flag even when it is
    // false.
    if (int(flipY) != m_setFlipY) {
        glUniform1i(m_flipY, flipY ? 1 : 0);
        m_setFlipY = int(flipY);
    }
}

bool VectorGLPrograms::create(bool edgeAntiAlias, bool generalOnly, bool ellipses)
{
    m_edgeAntiAlias = edgeAntiAlias;
    m_generalOnly = generalOnly;
    m_ellipses = ellipses;
    auto general = std::make_unique<VectorGLProgram>();
    VectorProgramVariant variant;
    variant.general = true;
    variant.ellipses = ellipses;
    // On failure slot 0 stays empty, and programFor() would then dereference a null pointer.
    if (!general->create(edgeAntiAlias, variant))
        return false;
    m_programs[0] = std::move(general);
    return true;
}

VectorGLProgram& VectorGLPrograms::programFor(const FragUniforms& block, bool ellipses)
{
    if (m_generalOnly)
        return *m_programs[0];
    // Ellipse variants are left out unless create() allowed them, since their shader enables the
    // derivatives extension.
    const VectorProgramVariant variant = VectorProgramVariant::of(block, ellipses && m_ellipses);
    // The index is at least 1 because of() leaves `general` false, so a variant cannot replace the
    // fallback in slot 0.
    const int index = variant.index();
    // The failure flag stops a variant that does not build from being compiled and logged again at
    // each draw.
    if (!m_programs[size_t(index)] && !m_failed[size_t(index)]) {
        auto program = std::make_unique<VectorGLProgram>();
        if (program->create(m_edgeAntiAlias, variant))
            m_programs[size_t(index)] = std::move(program);
        else
            m_failed[size_t(index)] = true; // logged; the general program draws it
    }
    return m_programs[size_t(index)] ? *m_programs[size_t(index)] : *m_programs[0];
}

} // namespace vorel
