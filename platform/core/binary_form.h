// The binary form of a component stream: the same tree as the text form (text_form_tree.h), each
// value behind a one-byte kind, counts and lengths as variable-length integers, so that a stream
// is compact and needs no parsing of quotes or numbers. It converts to and from the text form;
// reading and writing components goes through the text form's reader and writer.
//
// Layout: the signature "EBF1", then the root object: a flavour byte (0 plain, 1 inherited,
// 2 inline), class name, name, the property count and each property (name, value), the child
// count and each child. Strings are a length and UTF-8 bytes.
#pragma once

#include "platform/core/strings.h"

// The binary stream of a component text. Raises EReadError on malformed text.
AnsiString ObjectTextToBinary(const AnsiString &Text, const AnsiString &SourceName);
// The text form of a binary stream. Raises EReadError "<source>: Invalid stream format" when the
// bytes are not such a stream (wrong signature, cut short, a count larger than the bytes left,
// nesting deeper than the text reader allows, bytes after the root).
AnsiString ObjectBinaryToText(const AnsiString &Bytes, const AnsiString &SourceName);
