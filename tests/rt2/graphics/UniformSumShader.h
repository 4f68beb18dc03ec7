// The deepest shape a page has sent the driver: a vertex shader whose one
// expression sums `terms` elements of a uniform array. At 16,385 terms Mesa
// recursed past the 8 MB main stack; 4,097 pass.
#pragma once

#include <cstddef>
#include <string>

namespace vorel::test {

inline std::string uniformSum(size_t terms)
{
    std::string sum;
    for (size_t i = 0; i < terms; ++i)
        sum += (i ? " + u[" : "u[") + std::to_string(i) + "]";
    return "uniform float u[" + std::to_string(terms) + "];\nattribute vec2 a_position;\n"
        + "void main() { gl_Position = vec4(a_position, 0.0, 1.0) + vec4(" + sum + "); }\n";
}

} // namespace vorel::test
