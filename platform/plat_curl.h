// What the downloads and the WebSocket share of libcurl: the one-time set-up, the check of the
// server's host name, and the options that make every connection alike (agent, HTTP/1.1, the
// proxy from the environment, the connect limit and verified TLS). Included by platform/ only.
#pragma once
#include <curl/curl.h>

// libcurl's global set-up, run exactly once by whichever thread comes first.
bool plat_curl_global_init();

// The host comes from the player's server file: only a plain name or address may reach a URL,
// so that no user name, path or fragment can be smuggled in with it.
bool plat_curl_host_ok(const char* host);

// The options every connection of the game takes. The proxy: libcurl reads http_proxy,
// https_proxy, all_proxy and no_proxy from the environment by itself, which is this system's
// counterpart of the automatic proxy. The game allows 8 s to resolve the name and 8 s to
// connect; libcurl has one limit for the whole connect phase (name look-up, TCP, a proxy's
// tunnel and the TLS handshake), so it gets the sum. TLS is always verified against the
// system's authorities, or against SSL_CERT_FILE when that names a file (libcurl itself ignores
// that variable).
enum { PLAT_CURL_CONNECT_MS = 16000 };
void plat_curl_common_options(CURL* c);
