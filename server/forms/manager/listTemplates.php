<?php
// Lists the templates offered to the user of the query: their names without extension, comma-separated.
// The client downloads each by that name and installs it as name + ".t".
require_once __DIR__ . '/../../lib/common.php';

if ($_SERVER['REQUEST_METHOD'] !== 'GET' && $_SERVER['REQUEST_METHOD'] !== 'HEAD') {
    header('Allow: GET, HEAD');
    reply_text(405, 'Method not allowed.');
}
header('Content-Type: text/plain; charset=utf-8');
header('Cache-Control: no-store');
echo implode(',', array_keys(offered_templates()));
