#include "engine/swf/Header.h"

#include "engine/swf/Decompress.h"
#include "engine/swf/Reader.h"

#include <algorithm>

namespace vdn::swf {

namespace {

constexpr std::size_t preambleLength = 8; // signature, version, file length
constexpr std::string_view headerContext = "header";

Compression compressionOf(std::span<const std::uint8_t> file)
{
    if (file.size() >= 3 && file[1] == 'W' && file[2] == 'S') {
        switch (file[0]) {
        case 'F':
            return Compression::None;
        case 'C':
            return Compression::Zlib;
        case 'Z':
            return Compression::Lzma;
        }
    }
    throw FormatError(ErrorKind::Invalid, 0, {}, "not a SWF file");
}

void keepDecompressed(MovieFile& movie, Decompressed&& result, std::size_t limit)
{
    if (result.status == DecompressStatus::Corrupt && result.data.empty())
        throw FormatError(ErrorKind::Invalid, preambleLength, std::string(headerContext), "compressed data is corrupt");
    if (result.status == DecompressStatus::Complete && limit > maximumUncompressedLength)
        throw FormatError(ErrorKind::Unsupported, preambleLength + maximumUncompressedLength,
                          std::string(headerContext), "uncompressed movie larger than 512 MiB");
    movie.storage = std::move(result.data);
    movie.body = movie.storage;
}

} // namespace

MovieFile openMovieFile(std::span<const std::uint8_t> file)
{
    MovieFile movie;
    movie.compression = compressionOf(file);
    Reader preamble(file, 0, headerContext);
    preamble.skip(3);
    movie.version = preamble.readU8();
    movie.fileLength = preamble.readU32();

    // One byte past the cap tells a movie over the cap from one exactly at it.
    const std::size_t declaredBody = movie.fileLength > preambleLength ? movie.fileLength - preambleLength : 0;
    const std::size_t limit = std::min(declaredBody, maximumUncompressedLength + 1);

    switch (movie.compression) {
    case Compression::None:
        // Flash Player reads a plain file up to the length its header
        // declares: bytes past it are not the movie's, however many follow.
        // A file shorter than it declares is a cut download, read as far as
        // it goes.
        movie.body = preamble.readBytes(std::min(declaredBody, preamble.remaining()));
        break;
    case Compression::Zlib:
        // Zlib came with SWF 6, but the signature is unambiguous and players
        // read a compressed body whatever version the file claims.
        keepDecompressed(movie, inflateZlib(preamble.readRest(), limit), limit);
        break;
    case Compression::Lzma: {
        const std::uint32_t compressedLength = preamble.readU32();
        const auto properties = preamble.readBytes(5);
        // A compressed length beyond the file is a cut file: decode what is there.
        const auto data = preamble.readBytes(std::min<std::size_t>(compressedLength, preamble.remaining()));
        keepDecompressed(movie, decodeLzma(properties.first<5>(), data, limit), limit);
        break;
    }
    }
    return movie;
}

Header readHeader(Reader& body, const MovieFile& file)
{
    Header header;
    header.compression = file.compression;
    header.version = file.version;
    header.fileLength = file.fileLength;
    header.frameSize = readRect(body);
    header.frameRate = body.readU16();
    header.frameCount = body.readU16();
    return header;
}

} // namespace vdn::swf
