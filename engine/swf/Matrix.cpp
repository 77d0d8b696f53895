#include "engine/swf/Matrix.h"

#include "engine/swf/Reader.h"

namespace vdn::swf {

Matrix readMatrix(Reader& reader)
{
    reader.alignToByte();
    Matrix matrix;
    if (reader.readFlag()) {
        const unsigned bits = reader.readUB(5);
        matrix.scaleX = reader.readFB(bits);
        matrix.scaleY = reader.readFB(bits);
    }
    if (reader.readFlag()) {
        const unsigned bits = reader.readUB(5);
        matrix.rotateSkew0 = reader.readFB(bits);
        matrix.rotateSkew1 = reader.readFB(bits);
    }
    const unsigned bits = reader.readUB(5);
    matrix.translateX.value = reader.readSB(bits);
    matrix.translateY.value = reader.readSB(bits);
    reader.alignToByte();
    return matrix;
}

} // namespace vdn::swf
