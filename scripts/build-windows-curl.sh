#!/usr/bin/env bash
# Builds the static libcurl that the Windows modules link, from Debian's own
# curl source package: HTTP and HTTPS only, TLS through Windows' Schannel, no
# library beyond Windows' own. cmake/windows_curl.cmake runs it once per cross
# build folder; the result stays there, so later runs build nothing.
#
# Usage: scripts/build-windows-curl.sh FOLDER C-COMPILER ARCHIVER
#   -> FOLDER/include/curl/*.h, FOLDER/lib/libcurl.a, FOLDER/SOURCE, and
#      FOLDER/COPYING, the licence that ships with the modules that link it
# HUEDIAL_JOBS sets the parallel compiles (default: the processors we may use).
set -euo pipefail

dest=$1
cc=$2
ar=$3
jobs=${HUEDIAL_JOBS:-$(nproc)}
work=$dest/work

# The release line whose curl we take. Its updates arrive in the point
# releases (main) and, between them, in the security archive; apt takes the
# highest version of the two.
suite=bookworm

rm -rf "$work" "$dest/include" "$dest/lib" "$dest/SOURCE"
mkdir -p "$work/apt/sources" "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/fetched"

# A private apt configuration: Debian's source archive only, trusted through
# Debian's archive keyring. apt checks the signed index and every fetched
# file's checksum against it; the system's own apt state is not touched.
cat >"$work/apt/sources/debian-source.sources" <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $suite-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
apt_options=(
  -o "Dir::Etc::SourceList=/dev/null"
  -o "Dir::Etc::SourceParts=$work/apt/sources"
  -o "Dir::State::Lists=$work/apt/lists"
  -o "Dir::Cache=$work/apt/cache"
  -o "APT::Sandbox::User=$(id -un)"
  -o "Debug::NoLocking=1"
)
echo "libcurl: fetching Debian's curl source ($suite)"
apt-get -qq "${apt_options[@]}" update
(cd "$work/fetched" && apt-get -qq "${apt_options[@]}" source --download-only curl)
dsc=$(ls "$work"/fetched/curl_*.dsc)

# Unpacked with Debian's patches applied; dpkg-source checks every file
# against the strong checksums the .dsc lists. (The uploader's signature
# on the .dsc needs Debian's developer keyring; the archive's signed index
# that apt checked already vouches for the .dsc itself.)
dpkg-source --require-strong-checksums -x "$dsc" "$work/curl" >"$work/unpack.log" 2>&1 || {
  cat "$work/unpack.log" >&2
  exit 1
}
version=$(sed -n 's/^Version: //p' "$dsc")
echo "libcurl: building curl $version for Windows (Schannel, HTTP and HTTPS only)"

# Sources that hold nothing in this build (other protocols, other TLS
# libraries, QUIC and SSH, libraries we do not use, code that only those
# need): skipping them halves the compile time. Should one of them be needed
# after all, the modules' link fails, naming what is missing.
skipped=" amigaos asyn-ares c-hyper curl_fnmatch curl_gssapi curl_ntlm_wb curl_path curl_range curl_rtmp
  curl_sasl dict file fileinfo ftp ftplistparser gopher h2h3 hostip4 hostsyn imap inet_ntop inet_pton krb5
  ldap memdebug mqtt openldap pingpong pop3 psl rtsp smb smtp socks_gssapi strtok telnet tftp wildcard
  vauth/cleartext vauth/gsasl vauth/krb5_gssapi vauth/ntlm vauth/oauth2 vauth/spnego_gssapi
  vtls/bearssl vtls/gskit vtls/gtls vtls/mbedtls vtls/mbedtls_threadlock vtls/nss vtls/openssl vtls/rustls
  vtls/sectransp vtls/wolfssl vquic/curl_msh3 vquic/curl_ngtcp2 vquic/curl_quiche vquic/vquic
  vssh/libssh vssh/libssh2 vssh/wolfssh "
lib=$work/curl/lib
all_sources=$(make -s -C "$lib" -f - <<'EOF'
include Makefile.inc
all: ; @echo $(CSOURCES)
EOF
)
sources=
for source in $all_sources; do
  case "$skipped" in *" ${source%.c} "*) continue ;; esac
  sources="$sources $source"
done

# curl's own makefile for GCC-like toolchains, which needs no configure step.
# CURL_STATICLIB: the objects export nothing from the modules that link them.
mkdir -p "$lib/$("$cc" -dumpmachine)"
CPPFLAGS="-DCURL_STATICLIB -DHTTP_ONLY" CFLAGS="-O2" \
  make -s -C "$lib" -f Makefile.mk -j "$jobs" CC="$cc" AR="$ar" CFG=-schannel-sspi-ipv6 \
  CSOURCES="$sources" libcurl.a >"$work/build.log" 2>&1 || {
  tail -n 30 "$work/build.log" >&2
  exit 1
}

mkdir -p "$dest/lib"
mkdir -p "$dest/include/curl"
cp "$work"/curl/include/curl/*.h "$dest/include/curl/"
cp "$lib/libcurl.a" "$dest/lib/"
cp "$work/curl/COPYING" "$dest/COPYING"
{
  echo "curl $version from Debian's source archive ($suite)"
  sha256sum "$work"/fetched/* | sed "s|$work/fetched/||"
} >"$dest/SOURCE"
rm -rf "$work"
echo "libcurl: $dest/lib/libcurl.a"
