#!/usr/bin/env bash
# A setup signed on Linux with osslsigncode: the signature verifies against
# its root (and only against it), the signed setup installs under Wine and
# still passes its own package check; a byte changed in the package after
# signing fails both the signature and setup's check; building over a
# signed setup drops the signature whole. The key and certificates are made
# here, for this run only.
#   signing_test.sh WINE_DIR PREFIX SETUP_EXE PACKAGE_DIR HOST_PACK WORK_DIR
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../wine/env.sh"
fail() { echo "FAIL: $*"; exit 1; }
[ $# -eq 6 ] || { echo "usage: signing_test.sh WINE_DIR PREFIX SETUP_EXE PACKAGE_DIR HOST_PACK WORK_DIR" >&2; exit 2; }
wine_dir=$(realpath "$1") prefix=$2 setup=$(realpath "$3") package=$(realpath "$4") pack=$(realpath "$5")
work=$(realpath -m "$6/$2")
command -v osslsigncode >/dev/null || fail "osslsigncode is not installed (scripts/setup-deps.sh)"
rm -rf "$work" && mkdir -p "$work" && cd "$work" || fail "cannot make $work"

# A root and a code-signing certificate issued by it.
cat >openssl.cnf <<'CNF'
[req]
distinguished_name = name
prompt = no
[name]
CN = Setup Signing Test
[root]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[signer]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
CNF
make_root() {  # make_root NAME
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.pem" -days 2 \
    -config openssl.cnf -extensions root -subj "/CN=$1" 2>/dev/null || fail "openssl: root $1"
}
make_root root
make_root other-root
openssl req -new -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr \
  -subj "/CN=Setup Signing Test Publisher" 2>/dev/null || fail "openssl: request"
openssl x509 -req -in signer.csr -CA root.pem -CAkey root.key -CAcreateserial -out signer.pem \
  -days 2 -extfile openssl.cnf -extensions signer 2>/dev/null || fail "openssl: certificate"

osslsigncode sign -certs signer.pem -key signer.key -h sha256 -n "Setup signing test" \
  -in "$setup" -out signed.exe >sign.log 2>&1 || { cat sign.log; fail "osslsigncode sign"; }
osslsigncode verify -CAfile root.pem -in signed.exe >verify.log 2>&1 ||
  { cat verify.log; fail "the signed setup does not verify against its root"; }
osslsigncode verify -CAfile other-root.pem -in signed.exe >verify-other.log 2>&1 &&
  { cat verify-other.log; fail "the signed setup verifies against a root that did not issue it"; }
"$pack" check signed.exe >check.log 2>&1 || { cat check.log; fail "setup-pack check of the signed setup"; }

# The package with one byte changed, after signing.
at=$(grep -obUaF "payload of the planted-DLL test product" signed.exe | head -1 | cut -d: -f1)
[ -n "$at" ] || fail "the payload's text is not in the signed setup"
cp signed.exe damaged.exe
printf 'P' | dd of=damaged.exe bs=1 seek="$at" conv=notrunc 2>/dev/null || fail "cannot change a byte"
cmp -s signed.exe damaged.exe && fail "the byte did not change"
osslsigncode verify -CAfile root.pem -in damaged.exe >verify-damaged.log 2>&1 &&
  { cat verify-damaged.log; fail "the damaged setup's signature verifies"; }
"$pack" check damaged.exe >check-damaged.log 2>&1 && { cat check-damaged.log; fail "setup-pack check passes the damaged setup"; }

# Built over a signed setup, the new setup carries no trace of the old
# signature: the same bytes as built over the unsigned one.
"$pack" build --stub signed.exe "$package" -o over-signed.exe || fail "build over the signed setup"
"$pack" build --stub "$setup" "$package" -o over-unsigned.exe || fail "build over the unsigned setup"
cmp over-signed.exe over-unsigned.exe || fail "building over a signed setup kept bytes of its signature"
osslsigncode verify -CAfile root.pem -in over-signed.exe >verify-over.log 2>&1 &&
  { cat verify-over.log; fail "a setup built over a signed one still verifies"; }

# Under Wine: the signed setup installs, the damaged one refuses and writes nothing.
wine_env "$wine_dir" "$prefix" || exit 2
[ -f "$WINEPREFIX/.ready" ] || fail "prefix $WINEPREFIX is not set up"
[ -s "$wine_dir/xvfb.display" ] || fail "no Xvfb display recorded in $wine_dir"
export DISPLAY=":$(cat "$wine_dir/xvfb.display")"
install_dirs=("$WINEPREFIX/drive_c/Program Files (x86)/SetupUiTest/Planted"
              "$WINEPREFIX/drive_c/Program Files/SetupUiTest/Planted")
installed() { [ -f "${install_dirs[0]}/installed.txt" ] || [ -f "${install_dirs[1]}/installed.txt" ]; }
rm -rf "${install_dirs[@]}"
# Quiet, as a deployment tool runs it: the damaged setup's message would
# otherwise wait for a person.
wine "$work/damaged.exe" /QUIET </dev/null >run-damaged.log 2>&1
rc=$?
[ $rc -eq 67 ] || { tr -d '\r' <run-damaged.log; fail "the damaged setup exited with $rc, not 1603's low byte 67"; }
installed && fail "the damaged setup installed"
wine "$work/signed.exe" /S </dev/null >run-signed.log 2>&1
rc=$?
[ $rc -eq 0 ] || { tr -d '\r' <run-signed.log; fail "the signed setup exited with $rc"; }
installed || fail "the signed setup did not install installed.txt"
rm -rf "${install_dirs[@]}"

cd / && rm -rf "$work"
echo "signing test passed"
