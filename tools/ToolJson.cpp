/*
 * Builds ordered JSON objects, whose keys print in insertion order, from places and diagnostics,
 * and prints finished values through PrintLine.
 */
#include "tools/ToolJson.h"

nlohmann::ordered_json PlaceJson(const ToolPlace& place)
{
    return { { "file", place.file }, { "line", place.line }, { "column", place.column },
        { "message", place.message } };
}

nlohmann::ordered_json DiagnosticJson(const ToolDiagnostic& diagnostic)
{
    nlohmann::ordered_json value = PlaceJson(diagnostic.place);
    value["severity"] = diagnostic.severity;
    value["related"] = nlohmann::ordered_json::array();
    for (const ToolPlace& place : diagnostic.related)
        value["related"].push_back(PlaceJson(place));
    return value;
}

void PrintJson(const nlohmann::ordered_json& value)
{
    // The -1 asks for no indentation; under dump's default handler, invalid UTF-8 would throw.
    PrintLine(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}
