#!/usr/bin/env bash
# Makes the test certificates of this folder with openssl (Debian's 3.0, which
# knows RSA, SM2, the NIST curves and the secp*k1 curves).
#
#   tests/actions/cert/data/make-fixtures.sh
#
# Keys are fresh on every run, so the outputs differ from run to run; the
# committed files are one such run. Variants openssl will not make are derived
# from its output by editing the DER below. A derived certificate keeps the
# signature of the one it came from, which no longer matches its contents:
# nothing in the tests verifies signatures, and the system's store functions
# do not either.
set -euo pipefail

out=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

openssl version >&2

# --- making certificates -----------------------------------------------------

# self_signed KEYFILE OUT.der DIGEST-OPTION [EXTRA REQ OPTIONS...]
self_signed() {
  local key=$1 der=$2 digest=$3
  shift 3
  openssl req -x509 -new -key "$key" "$digest" "$@" -subj "/CN=setup test ${der%.der}" \
    -days 7300 -outform DER -out "$out/$der"
}

# ec_cert CURVE OUT.der DIGEST-OPTION: a self-signed ECDSA certificate.
ec_cert() {
  openssl ecparam -name "$1" -genkey -noout -out "$work/$1.key"
  self_signed "$work/$1.key" "$2" "$3"
}

# --- editing DER ---------------------------------------------------------------
# DER is handled as text of hex bytes separated by blanks ("30 82 01 0a"), so
# that a pattern can only match on byte boundaries.

to_bytes() { xxd -p -c1 "$1" | tr '\n' ' ' | sed 's/ $//'; }
from_bytes() { tr -d ' ' | xxd -r -p >"$1"; }
count_bytes() { if [ -z "$1" ]; then echo 0; else echo $(($(wc -w <<<"$1"))); fi; }

# der_length N: the DER length field for N content bytes.
der_length() {
  local n=$1
  if ((n < 0x80)); then printf '%02x' "$n"
  elif ((n < 0x100)); then printf '81 %02x' "$n"
  else printf '82 %02x %02x' $((n >> 8)) $((n & 0xff)); fi
}

# der_element TAG CONTENT: one element around CONTENT (hex bytes).
der_element() { echo "$1 $(der_length "$(count_bytes "$2")") $2"; }

# split_element BYTES: prints the header and the content of the first element
# on two lines.
split_element() {
  local -a b=($1)
  local header=2
  case ${b[1]} in
    81) header=3 ;;
    82) header=4 ;;
  esac
  echo "${b[*]:0:header}"
  echo "${b[*]:header}"
}

# edit_cert IN.der OUT.der SED-SCRIPT: applies SED-SCRIPT to the to-be-signed
# part and to the outer signature algorithm, then wraps the result again with
# lengths that fit.
edit_cert() {
  local in=$1 dst=$2 script=$3 body tbs rest
  body=$(split_element "$(to_bytes "$out/$in")" | sed -n 2p)
  # The to-be-signed part is the first element of the body.
  openssl asn1parse -inform DER -in "$out/$in" -strparse 4 -noout -out "$work/tbs.der"
  tbs=$(to_bytes "$work/tbs.der")
  rest=${body:${#tbs}+1}
  tbs=$(der_element 30 "$(split_element "$tbs" | sed -n 2p | sed -e "$script")")
  rest=$(sed -e "$script" <<<"$rest")
  der_element 30 "$tbs $rest" | from_bytes "$out/$dst"
}

# Object identifiers, as bytes.
oid_sha256_rsa='06 09 2a 86 48 86 f7 0d 01 01 0b'
oid_sha1_rsa='06 09 2a 86 48 86 f7 0d 01 01 05'
oid_sha1_rsa_oiw='06 05 2b 0e 03 02 1d'
oid_sm3_rsa='06 08 2a 81 1c cf 55 01 83 78'
oid_ec_public_key='06 07 2a 86 48 ce 3d 02 01'
oid_sm2='06 08 2a 81 1c cf 55 01 82 2d'
oid_sm2_1='06 09 2a 81 1c cf 55 01 82 2d 01'

# --- RSA -------------------------------------------------------------------------

openssl genrsa -out "$work/rsa2048.key" 2048 2>/dev/null
self_signed "$work/rsa2048.key" rsa2048-sha256.der -sha256
openssl x509 -inform DER -in "$out/rsa2048-sha256.der" -out "$out/rsa2048-sha256.pem"
self_signed "$work/rsa2048.key" rsa-md5.der -md5
self_signed "$work/rsa2048.key" rsa-sha1.der -sha1
self_signed "$work/rsa2048.key" rsa-sha384.der -sha384
self_signed "$work/rsa2048.key" rsa-sha512.der -sha512
self_signed "$work/rsa2048.key" rsa-pss.der -sha256 -sigopt rsa_padding_mode:pss

# The older identifier of SHA-1 with RSA, and RSA with SM3 (which openssl
# refuses to sign), both derived from an RSA certificate.
edit_cert rsa-sha1.der rsa-sha1-oiw.der "s/$oid_sha1_rsa 05 00/$oid_sha1_rsa_oiw 05 00/;s/30 0d $oid_sha1_rsa_oiw/30 09 $oid_sha1_rsa_oiw/"
edit_cert rsa2048-sha256.der rsa-sm3.der "s/30 0d $oid_sha256_rsa/30 0c $oid_sm3_rsa/"

# Version 1: no explicit version field (x509 -req adds no extensions).
openssl req -new -key "$work/rsa2048.key" -subj "/CN=setup test rsa-v1" -out "$work/v1.csr"
openssl x509 -req -in "$work/v1.csr" -signkey "$work/rsa2048.key" -sha256 -days 7300 \
  -outform DER -out "$out/rsa-v1.der" 2>/dev/null

# A short key: its modulus has only 65 bytes.
openssl genrsa -out "$work/rsa512.key" 512 2>/dev/null
self_signed "$work/rsa512.key" rsa512-short.der -sha256

# --- SM2 ---------------------------------------------------------------------------

openssl ecparam -name SM2 -genkey -noout -out "$work/sm2.key"
# id-ecPublicKey on the SM2 curve, signed with SM2 and SM3.
self_signed "$work/sm2.key" sm2-sm3.der -sm3
# The SM2 algorithm identifiers in place of id-ecPublicKey.
spki_ec="30 59 30 13 $oid_ec_public_key $oid_sm2"
edit_cert sm2-sm3.der sm2-alg.der "s/$spki_ec/30 5a 30 14 $oid_sm2 $oid_sm2/"
edit_cert sm2-sm3.der sm2-alg1.der "s/$spki_ec/30 5b 30 15 $oid_sm2_1 $oid_sm2/"
# A compressed point: 33 bytes instead of 65.
openssl ec -in "$work/sm2.key" -conv_form compressed -out "$work/sm2c.key" 2>/dev/null
self_signed "$work/sm2c.key" sm2-compressed.der -sm3

# --- ECDSA on the other curves -------------------------------------------------------

ec_cert secp192k1 ec-secp192k1.der -sha1
ec_cert prime192v1 ec-p192.der -sha256
ec_cert secp224k1 ec-secp224k1.der -sha256
ec_cert secp224r1 ec-p224.der -sha256
ec_cert secp256k1 ec-secp256k1.der -sha256
ec_cert prime256v1 ec-p256.der -sha256
ec_cert secp384r1 ec-p384.der -sha384
ec_cert secp521r1 ec-p521.der -sha512
# A curve the decoder does not know.
ec_cert brainpoolP256r1 ec-brainpool256.der -sha256
# A P-256 key with a compressed point.
openssl ec -in "$work/prime256v1.key" -conv_form compressed -out "$work/p256c.key" 2>/dev/null
self_signed "$work/p256c.key" ec-p256-compressed.der -sha256

# --- A key algorithm the decoder does not know, under a known signature -----------------

openssl genpkey -algorithm ed25519 -out "$work/ed25519.key"
openssl req -new -key "$work/ed25519.key" -subj "/CN=setup test ed25519" -out "$work/ed.csr"
openssl req -x509 -new -key "$work/rsa2048.key" -sha256 -subj "/CN=setup test ca" -days 7300 \
  -out "$work/ca.pem"
openssl x509 -req -in "$work/ed.csr" -CA "$work/ca.pem" -CAkey "$work/rsa2048.key" -sha256 \
  -days 7300 -set_serial 7 -extfile <(echo "basicConstraints=CA:FALSE") \
  -outform DER -out "$out/ed25519-by-rsa.der" 2>/dev/null

ls -l "$out" >&2
