<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxFrame" name="Form_frame">
    <object class="wxPanel" name="PanelA">
      <object_ref ref="Nowhere"/>
    </object>
  </object>
</resource>
