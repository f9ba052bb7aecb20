<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxFrame" name="Form_frame">
    <title>Tall cell</title>
    <object class="wxHtmlWindow" name="page">
      <htmlcode><![CDATA[<table><tr><td rowspan="100000000">x</td></tr></table>]]></htmlcode>
    </object>
  </object>
</resource>
