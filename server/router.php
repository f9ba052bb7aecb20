<?php
// Router for PHP's built-in web server: serves the three scripts of the forms protocol, answers the bare
// root for readiness checks, and refuses everything else (templates, stored uploads, the library).
$path = parse_url($_SERVER['REQUEST_URI'] ?? '/', PHP_URL_PATH);
$scripts = [
    '/forms/manager/listTemplates.php',
    '/forms/manager/downloadTemplate.php',
    '/forms/manager/uploadSubmittedForms.php',
];
if (in_array($path, $scripts, true)) {
    require __DIR__ . $path;
    return true;
}
header('Content-Type: text/plain; charset=utf-8');
if ($path === '/') {
    echo "QuorvanForms reference forms server\n";
    return true;
}
http_response_code(404);
echo "Not found.\n";
return true;
