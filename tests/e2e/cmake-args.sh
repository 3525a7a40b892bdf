#!/usr/bin/env bash
# Prints the CMake arguments of the end-to-end build, whose build directory is $1: the production
# host is the test's own https server on localhost, with a certificate made here that only this
# build trusts. The tests run it in a network namespace of their own, so nothing else on the
# machine can answer on localhost in its place or is answered by it.
set -euo pipefail
build_dir="$1"
mkdir -p "$build_dir/e2e-certificate"
certificate_dir="$(cd "$build_dir/e2e-certificate" && pwd)"
if [ ! -s "$certificate_dir/certificate.pem" ] || [ ! -s "$certificate_dir/key.pem" ]; then
  openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=localhost" \
    -addext "subjectAltName=DNS:localhost" \
    -keyout "$certificate_dir/key.pem" -out "$certificate_dir/certificate.pem" 2>/dev/null
fi
echo "-DTARVENOL_PRODUCTION_HOST=localhost -DTARVENOL_TEST_CERTIFICATE=$certificate_dir/certificate.pem"
