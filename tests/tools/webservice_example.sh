#!/usr/bin/env bash
# The web service example as a client sees it: examples/webservice built into a library, served by
# "zarvo /SVR" on a free loopback port written into its configuration, then
#  - curl fetches the service description (text/xml;charset=utf-8) and xmllint reads it;
#  - curl posts an envelope that is no call (a client fault, status 500) and calls the remote task
#    class from a page request on /ultra;
#  - python3-zeep, run by Debian's own python3, loads the description, calls both operations and
#    reads a fault.
# Exits 77 (skipped) with a message when xmllint or zeep is not installed; build.sh installs both.
#
# Usage: webservice_example.sh <zarvo> <zarvo-lib> <text module> <srvt-setconfig> <examples> <work>
set -u
program=$1 builder=$2 texts=$3 setconfig=$4 examples=$5 work=$6
python=/usr/bin/python3
rm -rf "$work"
mkdir -p "$work/bin" "$work/data" "$work/state" "$work/config" "$work/run"
chmod 700 "$work/run"
ln "$program" "$work/bin/zarvo" 2>/dev/null || cp "$program" "$work/bin/zarvo"
ln -s "$texts" "$work/bin/zarvodat.so"
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_RUNTIME_DIR=$work/run ZARVO_DISPLAY=headless
export LC_ALL=C

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

"$builder" "$examples/webservice" "$work/data/webservice.lbs" || { echo "FAIL: the library does not build"; exit 1; }
port=$("$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$setconfig" "$work/bin" "$texts" 0 1017 "$port" || { echo "FAIL: the port cannot be configured"; exit 1; }

(cd "$work/data" && exec "$work/bin/zarvo" /SVR webservice.lbs) >"$work/stdout" 2>"$work/stderr" &
pid=$!
stop() {
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null
}
trap stop EXIT

base=http://127.0.0.1:$port
service=$base/WEBSERVICE/calc
for _ in $(seq 100); do
  curl -s -o /dev/null "$base/" && break
  kill -0 "$pid" 2>/dev/null || { echo "FAIL: the program ended:"; cat "$work/stderr"; exit 1; }
  sleep 0.1
done

# The description.
curl -s -D "$work/wsdl.head" -o "$work/calc.wsdl" "$service.WSDL"
if grep -qi '^Content-Type: text/xml;charset=utf-8' "$work/wsdl.head"; then pass "the description is text/xml;charset=utf-8"
else fail "the description's headers: $(tr -d '\r' <"$work/wsdl.head" | tr '\n' ' ')"; fi
for op in sum echo largest; do
  grep -q "<operation name=\"$op\">" "$work/calc.wsdl" && pass "the description names $op" || fail "no operation $op"
done

# An envelope that is no call: a client fault with status 500.
status=$(curl -s -o "$work/fault.xml" -w '%{http_code}' -H 'Content-Type: text/xml; charset=utf-8' \
  -H 'SOAPAction: ""' --data-binary '<not-an-envelope/>' "$service")
[ "$status" = 500 ] && pass "a bad envelope gets status 500" || fail "a bad envelope got status $status"
grep -q '<faultcode>soap:Client</faultcode>' "$work/fault.xml" && pass "it is a client fault" ||
  fail "the fault: $(cat "$work/fault.xml")"

# An envelope whose document type names a local file: refused, and the file's bytes appear nowhere.
echo "secret-$$-bytes" >"$work/secret.txt"
xxe='<?xml version="1.0"?><!DOCTYPE e [<!ENTITY x SYSTEM "file://'"$work"'/secret.txt">]>'
xxe+='<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><echo xmlns="urn:webservice:calc">'
xxe+='<pText>&x;</pText></echo></s:Body></s:Envelope>'
status=$(curl -s -o "$work/xxe.xml" -w '%{http_code}' -H 'Content-Type: text/xml; charset=utf-8' \
  -H 'SOAPAction: ""' --data-binary "$xxe" "$service")
if [ "$status" = 500 ] && grep -q '<faultcode>' "$work/xxe.xml" && ! grep -q "secret-$$-bytes" "$work/xxe.xml"; then
  pass "an entity naming a local file is a fault without the file's bytes"
else
  fail "the entity post got $status: $(cat "$work/xxe.xml")"
fi

# A page request names the library and the class; the task's construction answers.
page=$(curl -s "$base/ultra?ZarvoLibrary=WEBSERVICE&ZarvoClass=Calc&who=a+page")
case "$page" in
  *"Calc is ready for a page"*) pass "/ultra runs the class" ;;
  *) fail "/ultra answered: $page" ;;
esac

# xmllint reads the description and the fault.
if ! command -v xmllint >/dev/null; then
  echo "SKIPPED: xmllint is missing (install libxml2-utils)"
  exit 77
fi
xmllint --noout "$work/calc.wsdl" && pass "xmllint reads the description" || fail "xmllint refuses the description"
xmllint --noout "$work/fault.xml" && pass "xmllint reads the fault" || fail "xmllint refuses the fault"

# A real client.
if ! "$python" -c 'import zeep' 2>/dev/null; then
  [ "$failures" -eq 0 ] || exit 1
  echo "SKIPPED: python3-zeep is missing for $python (install python3-zeep)"
  exit 77
fi
"$python" - "$service" <<'PY' || failures=$((failures + 1))
import sys
import zeep
from zeep.exceptions import Fault

url = sys.argv[1]
client = zeep.Client(url + ".WSDL")
failed = 0

def check(what, ok, detail=""):
    global failed
    print(("ok: " if ok else "FAIL: ") + what + ("" if ok else " " + detail))
    failed += 0 if ok else 1

total = client.service.sum(pA=2, pB=40)
check("zeep: sum(2, 40) is 42", str(total) == "42", repr(total))
said = client.service.echo(pText="caf\u00e9 & <tea>")
check("zeep: echo keeps the text", said == "caf\u00e9 & <tea>", repr(said))
# A list of a schema class's rows goes in, one row comes back, both typed from the description.
amounts = {"row": [{"VALUE": 2.5, "NOTE": "small"}, {"VALUE": 40.25, "NOTE": "big"}, {"VALUE": 7, "NOTE": "mid"}]}
largest = client.service.largest(pAmounts=amounts)
check("zeep: largest gives back the row of 40.25", largest is not None and float(largest.VALUE) == 40.25
      and largest.NOTE == "big (largest of 3)", repr(largest))
# The service of a library that is not open: a server fault.
binding = next(iter(client.wsdl.bindings))
missing = client.create_service(binding, url.replace("/WEBSERVICE/", "/NOTOPEN/"))
try:
    missing.sum(pA=1, pB=1)
    check("zeep: a call to a closed library faults", False, "no fault")
except Fault as f:
    check("zeep: the fault ends with the server's mark", f.message.endswith(" (reported from Zarvo server)"), repr(f.message))
sys.exit(1 if failed else 0)
PY
[ "$failures" -eq 0 ] || { echo "--- stderr of the program:"; cat "$work/stderr"; exit 1; }
echo "every check passed"
