<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxFrame" name="Form_frame">
    <title>Ticks</title>
    <object class="wxSlider" name="level">
      <style>wxSL_HORIZONTAL|wxSL_AUTOTICKS</style>
      <min>-1000000</min>
      <max>1000000</max>
      <tickfreq>0<![CDATA[000]]></tickfreq>
    </object>
  </object>
</resource>
