// Byte helpers shared by the container tests.
#pragma once

#include "platform/core/streams.h"
#include "webread/containers/container.h"
#include "webread/containers/filers.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline Bytes StreamBytes(TMemoryStream &Stream) {
    const auto *P = static_cast<const std::uint8_t *>(Stream.Memory());
    return Bytes(P, P + Stream.Size());
}

// What WriteToStream with Flags produces.
inline Bytes WrittenBytes(TWrContainer &Container, std::uint8_t Flags = wsfAll) {
    TMemoryStream Stream;
    {
        TWrBinaryWriter Writer(&Stream, 4096);
        Container.WriteToStream(&Writer, Flags, nullptr);
    }
    return StreamBytes(Stream);
}

inline void ReadBytes(TWrContainer &Container, const Bytes &Data, std::uint8_t Flags = wsfAll) {
    TMemoryStream Stream;
    Stream.WriteBuffer(Data.data(), static_cast<std::int64_t>(Data.size()));
    Stream.SetPosition(0);
    TWrBinaryReader Reader(&Stream, 4096);
    Container.ReadFromStream(&Reader, Flags, nullptr);
}

// The message of the container error Body raises, or "(no error)".
template <class F> std::string ErrorOf(F &&Body) {
    try {
        Body();
    } catch (const EWrContainerError &E) {
        return E.what();
    }
    return "(no error)";
}
