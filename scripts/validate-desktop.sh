#!/usr/bin/env bash
# Checks the launcher entry, the AppStream metadata and the rule-file type
# with the validators the desktops themselves use.
set -euo pipefail
cd "$(dirname "$0")/.."
desktop-file-validate desktop/org.stratile.Stratile.desktop
appstreamcli validate --no-net desktop/org.stratile.Stratile.metainfo.xml
xmllint --noout desktop/stratile-rule.xml 2>/dev/null || python3 -c "import xml.dom.minidom,sys; xml.dom.minidom.parse(sys.argv[1])" desktop/stratile-rule.xml
echo "desktop files valid"
