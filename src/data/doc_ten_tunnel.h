// The tunnel name alone, read from a configuration file that does not load,
// so that the tunnel and the service can still be removed.
#pragma once

#include <optional>
#include <string>

// The name the first run gives the tunnel.
inline constexpr const char* kTenTunnelMacDinh = "rededo";

// The "ten_tunnel" member of the file's top object as the loader reads it
// (letter case ignored, a later member counts, null changes nothing), taken
// from as much of the text as parses: a file cut short or damaged after the
// member still gives it. Nothing when there is none, when the last one is not
// a string, or when laTenTunnelHopLe refuses it.
std::optional<std::string> docTenTunnel(const std::string& bytes);
