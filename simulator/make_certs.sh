#!/bin/sh
# Makes the simulator's test certificates in DIR (default: the current
# directory). Nothing made here is ever committed.
#
#   ca.crt, ca.key                  the test CA ("VORN Test CA")
#   server.key                      one key for every server certificate
#   good.crt                        cards.vorn.example + phones.vorn.example, by the test CA
#   expired.crt                     the same names, by the test CA, valid only in January 2020
#   wrongname.crt                   other.vorn.example only, by the test CA
#   untrusted.crt                   the right names, by a CA that no bundle holds
#   untrusted-ca.crt, untrusted-ca.key
#
# OpenSSL 3.0's "x509 -req" cannot set a start date, so every server
# certificate is issued with "openssl ca", whose -startdate/-enddate can.
set -eu
dir=${1:-.}
mkdir -p "$dir"
cd "$dir"

quiet() { "$@" >/dev/null 2>&1 || { echo "make_certs: failed: $*" >&2; "$@"; exit 1; }; }

genkey() { quiet openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$1"; }

make_ca() { # name key crt
  genkey "$2"
  quiet openssl req -x509 -new -key "$2" -sha256 -days 3650 -subj "/O=VORN test/CN=$1" \
    -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -addext "subjectKeyIdentifier=hash" -out "$3"
}

# issue CA_CRT CA_KEY CN SAN START END OUT
issue() {
  work=$(mktemp -d ./ca.XXXXXX)
  : > "$work/index.txt"
  cat > "$work/ca.cnf" <<CNF
[ ca ]
default_ca = test_ca
[ test_ca ]
dir = $work
database = $work/index.txt
new_certs_dir = $work
serial = $work/serial
default_md = sha256
policy = anything
unique_subject = no
copy_extensions = none
x509_extensions = server_ext
[ anything ]
organizationName = optional
commonName = supplied
[ server_ext ]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = $4
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
CNF
  # a random serial, so that no two runs issue the same one
  openssl rand -hex 16 > "$work/serial"
  quiet openssl req -new -key server.key -subj "/O=VORN test/CN=$3" -out "$work/req.csr"
  quiet openssl ca -batch -config "$work/ca.cnf" -cert "$1" -keyfile "$2" \
    -startdate "$5" -enddate "$6" -notext -in "$work/req.csr" -out "$7"
  rm -rf "$work"
}

make_ca "VORN Test CA" ca.key ca.crt
make_ca "VORN Untrusted CA" untrusted-ca.key untrusted-ca.crt
genkey server.key

names="DNS:cards.vorn.example,DNS:phones.vorn.example"
later=$(date -u -d '+3 years' +%Y%m%d%H%M%SZ)
# start a day back, so that a clock a little behind still accepts it
start=$(date -u -d '-1 day' +%Y%m%d%H%M%SZ)

issue ca.crt ca.key cards.vorn.example "$names" "$start" "$later" good.crt
issue ca.crt ca.key cards.vorn.example "$names" 20200101000000Z 20200201000000Z expired.crt
issue ca.crt ca.key other.vorn.example "DNS:other.vorn.example" "$start" "$later" wrongname.crt
issue untrusted-ca.crt untrusted-ca.key cards.vorn.example "$names" "$start" "$later" untrusted.crt
chmod 600 ./*.key
