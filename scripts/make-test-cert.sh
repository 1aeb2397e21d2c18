#!/usr/bin/env bash
# Makes a certificate for rehearsals and tests, valid for localhost, 127.0.0.1 and ::1 (and any
# extra host names or addresses given), from a throw-away certificate authority of its own:
#   bash scripts/make-test-cert.sh OUTDIR [NAME|IP]...
# writes OUTDIR/ca.pem (the authority clients are told to trust: curl --cacert, a browser's or
# phone's certificate settings), OUTDIR/cert.pem and OUTDIR/key.pem (for zevarinte-server
# --tls-cert/--tls-key). The authority's key is deleted at once, so it can sign nothing else.
# A separate authority rather than one self-signed server certificate, since browsers refuse a
# server certificate that is itself an authority.
set -euo pipefail
if [[ $# -lt 1 ]]; then
  echo "usage: $0 OUTDIR [NAME|IP]..." >&2
  exit 2
fi
out="$1"
shift
mkdir -p "$out"
san="DNS:localhost,IP:127.0.0.1,IP:::1"
for name in "$@"; do
  if [[ "$name" =~ ^[0-9.]+$ || "$name" == *:* ]]; then san+=",IP:$name"; else san+=",DNS:$name"; fi
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
umask 077
key=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
openssl req -x509 "${key[@]}" -days 825 -subj "/CN=Zevarinte rehearsal authority" \
  -addext "basicConstraints=critical,CA:TRUE,pathlen:0" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -keyout "$work/ca-key.pem" -out "$out/ca.pem" 2>"$work/log" || { cat "$work/log" >&2; exit 1; }
openssl req "${key[@]}" -subj "/CN=localhost/O=Zevarinte rehearsal" -keyout "$out/key.pem" -out "$work/req.pem" \
  2>"$work/log" || { cat "$work/log" >&2; exit 1; }
cat >"$work/ext.cnf" <<EXT
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=serverAuth
subjectAltName=$san
EXT
openssl x509 -req -in "$work/req.pem" -CA "$out/ca.pem" -CAkey "$work/ca-key.pem" -CAcreateserial \
  -CAserial "$work/ca.srl" -days 825 -extfile "$work/ext.cnf" -out "$out/cert.pem" 2>"$work/log" ||
  { cat "$work/log" >&2; exit 1; }
chmod 644 "$out/ca.pem" "$out/cert.pem"
echo "$out/ca.pem $out/cert.pem $out/key.pem"
